// SPDX-License-Identifier: MIT
#include "Options.h"

#include "Quantity.h"
#include "app/Analysis.h"

namespace cli {

CLI::Option* addQuantity(CLI::App* app, const std::string& name, double& target,
                         const std::string& description, std::span<const std::string_view> units) {
  CLI::Option* option = app->add_option_function<std::string>(
      name, [&target, units](const std::string& text) { target = *parseQuantity(text, units); },
      description);
  option->check(CLI::Validator(
      [units](std::string& text) {
        return parseQuantity(text, units) ? std::string() : unreadableQuantity(text, units);
      },
      "", "QUANTITY"));
  option->type_name("NUMBER");
  return option;
}

app::Json Settings::arguments() const {
  return app::Json::array(
      {model, source, impedance, frequency, level, speed, cable, bias, mode, temperature});
}

void addSettings(CLI::App* app, Settings& s, bool pointRequired) {
  app->add_option("--model", s.model, "Instrument model")
      ->check(CLI::IsMember({"PELKAR", "QUORIN"}))
      ->capture_default_str();
  app->add_option("--source", s.source, "Source impedance")
      ->check(CLI::IsMember({"10R", "100R"}))
      ->capture_default_str();
  CLI::Option* z = addQuantity(app, "-z,--impedance", s.impedance,
                               "Measured impedance, ohms (10k, 4.7kOhm)", units::kOhm);
  CLI::Option* f = addQuantity(app, "-f,--frequency", s.frequency,
                               "Test frequency, hertz (1k, 1MHz)", units::kHertz);
  if (pointRequired) {
    z->required();
    f->required();
  } else {
    s.impedance = s.frequency = 1000;
    z->default_str("1k");
    f->default_str("1k");
  }
  addQuantity(app, "--level", s.level, "Test signal level, volts (500m)", units::kVolt)
      ->default_str("1");
  app->add_option("--speed", s.speed, "Measurement speed")
      ->check(CLI::IsMember({"slow", "medium", "fast"}))
      ->capture_default_str();
  app->add_option("--cable", s.cable, "Cable length")
      ->check(CLI::IsMember({"0m", "1m"}))
      ->capture_default_str();
  app->add_option("--bias", s.bias, "DC bias")
      ->check(CLI::IsMember({"Off", "Voltage", "Current"}))
      ->capture_default_str();
  app->add_option("--mode", s.mode, "AC, or RDC for DC resistance")
      ->check(CLI::IsMember({"AC", "RDC"}))
      ->capture_default_str();
  addQuantity(app, "--temperature", s.temperature, "Ambient temperature, degrees Celsius",
              units::kCelsius)
      ->default_str("23")
      ->check(CLI::Validator(
          [](std::string& text) {
            const std::optional<double> t = parseQuantity(text, units::kCelsius);
            return t ? app::temperatureRefusal(*t).value_or("") : std::string();
          },
          "", "TEMPERATURE"));
}

std::string footer(std::string_view example) { return "\nExample:\n  " + std::string(example); }

}  // namespace cli
