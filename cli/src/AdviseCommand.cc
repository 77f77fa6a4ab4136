// SPDX-License-Identifier: MIT
// `advise`: the fastest settings that meet what a part needs.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Commands.h"
#include "Present.h"
#include "Quantity.h"

namespace cli {
namespace {

using app::Json;

// "1 kHz", "620 µA": three significant digits and an SI prefix.
std::string withPrefix(double value, std::string_view unit) {
  static constexpr std::pair<double, std::string_view> kPrefixes[] = {
      {1e6, "M"}, {1e3, "k"}, {1, ""}, {1e-3, "m"}, {1e-6, "\u00b5"}, {1e-9, "n"}};
  for (const auto& [scale, symbol] : kPrefixes) {
    if (std::abs(value) >= scale * (1 - 1e-12)) {
      return fmt::format("{:.4g} {}{}", value / scale, symbol, unit);
    }
  }
  return fmt::format("{:.3g} {}", value, unit);
}

// An unresolved quantity has neither figure nor ratio.
std::string figureText(const Json& p, const std::string& target) {
  if (target == "ratio") {
    return p["ratio"].is_number() ? fmt::format("{:.3g} : 1", p["ratio"].get<double>()) : "\u2014";
  }
  return p["figure"].is_number() ? fmt::format("\u00b1{:.4g} %", p["figure"].get<double>())
                                 : "\u2014";
}

// Padded to `width` characters, not bytes (Ω, µ, ±).
std::string padded(const std::string& text, std::size_t width) {
  const auto n = static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
  return text + std::string(n < width ? width - n : 0, ' ');
}

void printProposal(const Json& p, const std::string& target, std::size_t index) {
  const Json& s = p["settings"];
  std::printf("%2zu  %s%s%s%s%s%s%s, %s\n", index, padded(s["speed"].get<std::string>(), 8).c_str(),
              padded(s["src_imp"] == "10R" ? "10 \u03a9" : "100 \u03a9", 7).c_str(),
              padded(withPrefix(s["test_volt"].get<double>(), "V"), 11).c_str(),
              padded(withPrefix(s["freq"].get<double>(), "Hz"), 12).c_str(),
              padded(fmt::format("\u00b1{} %", number(p["result"]["abs_acc"])), 12).c_str(),
              padded(figureText(p, target), 12).c_str(),
              withPrefix(p["part_voltage"].get<double>(), "V").c_str(),
              withPrefix(p["part_current"].get<double>(), "A").c_str());
  if (p["warning"].is_string()) {
    std::printf("    Warning: %s\n", p["warning"].get<std::string>().c_str());
  }
}

int printAdvice(const Json& a, const std::string& target, const std::string& label) {
  if (a["condition"].is_object()) {
    std::printf("Test condition: %s\n", a["condition"]["description"].get<std::string>().c_str());
  }
  std::printf("Target: %s; %s settings searched\n", label.c_str(), number(a["searched"]).c_str());
  const Json& list = a["proposals"];
  if (list.empty()) {
    std::printf("No setting meets the target.\n");
    if (a["best"].is_object()) {
      std::printf("Best reached:\n");
      printProposal(a["best"], target, 1);
    }
    std::printf("%s\n", a["limit"].get<std::string>().c_str());
    return 0;  // an answer, as with --json: the target is out of reach, not the call wrong
  }
  std::printf("\n #  Speed   Source Level      Frequency   |Z| acc.    %-12sAt the part\n",
              target == "ratio"         ? "Ratio"
              : target == "accuracy"    ? "Figure"
              : target == "uncertainty" ? "U"
                                        : "Within");
  std::size_t i = 0;
  for (const Json& p : list) printProposal(p, target, ++i);
  return 0;
}

}  // namespace

void addAdviseCommand(CLI::App& app, Action& action) {
  struct Options {
    Settings settings;
    double accuracy = 0;
    std::string resolve;
    double tolerance = 0;
    double ratio = 4;
    double uncertainty = 0;
    std::string quantity;
    double coverage = 95.45;  // percent, as budget takes it
    std::vector<std::string> band;
    std::uint32_t count = 0;
    std::string preset = "auto";
    std::vector<std::string> pins;
    bool json = false;
  };
  auto o = std::make_shared<Options>();
  CLI::App* sub = app.add_subcommand(
      "advise", "The fastest source, speed, level and frequency that meet what a part needs");
  addSettings(sub, o->settings, false);
  sub->remove_option(sub->get_option("--impedance"));
  sub->remove_option(sub->get_option("--mode"));
  const std::function<Json()> part = addPartOptions(sub);
  CLI::Option* accuracy =
      sub->add_option("--accuracy", o->accuracy, "Target: |Z| accuracy at most this, percent");
  CLI::Option* resolve =
      sub->add_option("--resolve", o->resolve, "Target: resolve this loss quantity")
          ->check(CLI::IsMember({"ESR", "Rs", "D", "Q", "Rp"}));
  CLI::Option* tolerance = sub->add_option("--tolerance", o->tolerance,
                                           "Target: a tolerance of the value, percent, at --ratio");
  sub->add_option("--ratio", o->ratio, "Tolerance : accuracy at least this")
      ->capture_default_str()
      ->needs(tolerance);
  CLI::Option* uncertainty =
      sub->add_option("--uncertainty", o->uncertainty,
                      "Target: U of the data sheet's budget at most this, percent of the value");
  sub->add_option("--quantity", o->quantity, "The budget's quantity; default the part's own")
      ->check(CLI::IsMember({"Z", "theta", "Cs", "Cp", "Ls", "Lp", "ESR", "Rp", "D", "Q"}))
      ->needs(uncertainty);
  sub->add_option("--coverage", o->coverage, "The coverage probability of U, percent")
      ->capture_default_str()
      ->needs(uncertainty);
  accuracy->excludes(resolve)->excludes(tolerance)->excludes(uncertainty);
  resolve->excludes(tolerance)->excludes(uncertainty);
  tolerance->excludes(uncertainty);
  CLI::Option* band = sub->add_option("--band", o->band, "Search the frequencies FROM TO (1k 1M)")
                          ->expected(2)
                          ->type_name("FROM TO");
  sub->add_option("--count", o->count, "Frequencies in the band; 0: ten per decade")
      ->capture_default_str()
      ->needs(band);
  CLI::Option* preset = sub->add_option("--preset", o->preset,
                                        "The frequency of a test condition: auto, ceramic_1MHz, "
                                        "capacitor_1kHz, capacitor_120Hz, inductor")
                            ->expected(0, 1)
                            ->default_str("auto");
  band->excludes(preset);
  sub->add_option("--pin", o->pins,
                  "Keep a setting as given: src_imp, speed, test_volt, freq (--source, --speed "
                  "and --level pin theirs when given)");
  sub->add_flag("--json", o->json, "Print the result as JSON, as the batch mode does");
  sub->footer(footer("lcr-accuracy-cli advise -C 100n -D 0.001 -f 1k --resolve ESR"));
  sub->callback([o, sub, part, accuracy, resolve, tolerance, uncertainty, band, preset, &action] {
    Json target;
    std::string label;
    if (accuracy->count() > 0) {
      target = {{"kind", "accuracy"}, {"percent", o->accuracy}};
      label = fmt::format("|Z| accuracy at most {:g} %", o->accuracy);
    } else if (resolve->count() > 0) {
      target = {{"kind", "resolvable"}, {"quantity", o->resolve}};
      label = o->resolve + " resolved";
    } else if (tolerance->count() > 0) {
      target = {{"kind", "ratio"}, {"tolerance", o->tolerance}, {"ratio", o->ratio}};
      label = fmt::format("\u00b1{:g} % at {:g} : 1", o->tolerance, o->ratio);
    } else if (uncertainty->count() > 0) {
      target = {
          {"kind", "uncertainty"}, {"percent", o->uncertainty}, {"coverage", o->coverage / 100}};
      if (!o->quantity.empty()) target["quantity"] = o->quantity;
      label = fmt::format("U{} at most {:g} %", o->quantity.empty() ? "" : "(" + o->quantity + ")",
                          o->uncertainty);
    } else {
      throw CLI::RequiredError("--accuracy, --resolve, --tolerance or --uncertainty");
    }
    Json frequency = {{"kind", "fixed"}};
    if (band->count() > 0) {
      double ends[2] = {0, 0};
      for (std::size_t i = 0; i < 2; ++i) {
        const auto read = parseQuantity(o->band[i], units::kHertz);
        if (!read)
          throw CLI::ValidationError("--band", unreadableQuantity(o->band[i], units::kHertz));
        ends[i] = *read;
      }
      frequency = {{"kind", "band"}, {"from", ends[0]}, {"to", ends[1]}, {"count", o->count}};
    } else if (preset->count() > 0) {
      frequency = {{"kind", "preset"}, {"preset", o->preset}};
    }
    Json pins = Json::array();
    for (const std::string& pin : o->pins) pins.push_back(pin);
    static constexpr std::pair<const char*, const char*> kPinning[] = {
        {"--source", "src_imp"}, {"--speed", "speed"}, {"--level", "test_volt"}};
    for (const auto& [option, name] : kPinning) {
      if (sub->get_option(option)->count() > 0) pins.push_back(name);
    }
    o->settings.mode = "AC";
    const std::string kind = target["kind"].get<std::string>();
    Json args = Json::array({settingsArguments(o->settings), part(), target, frequency, pins});
    action = [o, args, kind, label] {
      return runSingle("advise", "advise", args, o->json,
                       [kind, label](const Json& a) { return printAdvice(a, kind, label); });
    };
  });
}

}  // namespace cli
