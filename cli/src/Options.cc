// SPDX-License-Identifier: MIT
#include "Options.h"

#include "Quantity.h"
#include "app/Analysis.h"

namespace cli {

// Builds the command-line options that subcommands share and turns a verdict into an exit status.
// addSettings() walks the settings table and hands numeric entries to addQuantity(), whose check
// refuses unreadable text before the callback dereferences the parsed value. The options write
// through references into the caller's variables, so those must outlive the parse.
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

std::string settingNames(std::string_view separator) {
  std::string out;
  for (const app::SettingInfo& info : app::kSettings) {
    if (!out.empty()) out += separator;
    out += info.name;
  }
  return out;
}

void addSettings(CLI::App* app, Settings& s, bool pointRequired) {
  for (const app::SettingInfo& info : app::kSettings) {
    const std::string name(info.option);
    const std::string help(info.help);
    if (info.kind == app::SettingKind::choice) {
      // The help shows the value `s` holds at this moment, so defaults must be in `s` before the
      // call.
      app->add_option(name, s.*info.text, help)
          ->check(CLI::IsMember(std::vector<std::string>(info.choices.begin(), info.choices.end())))
          ->capture_default_str();
      continue;
    }
    const std::span<const std::string_view> spellings = info.unit->spellings;
    CLI::Option* option = addQuantity(app, name, s.*info.number, help, spellings);
    option->check(CLI::Validator(
        [&info, spellings](std::string& text) {
          const std::optional<double> value = parseQuantity(text, spellings);
          // Text that does not parse passes here, since the check added by addQuantity() already
          // refuses it with its own message; this one judges only the value's range.
          return value ? app::refusal(info, *value).value_or("") : std::string();
        },
        "", "SPAN"));
    if (info.required && pointRequired) {
      option->required();
    } else {
      // This sets only the text shown in the help. Without the option, the number already in `s`
      // stays, so the two have to agree.
      option->default_str(std::string(info.default_text));
    }
  }
}

void addJsonFlag(CLI::App* app, bool& json) {
  app->add_flag("--json", json, "Print the result as JSON, as the batch mode does");
}

void addRequireOption(CLI::App* app, std::string& required) {
  app->add_option("--require", required,
                  "Exit with status 3 unless the verdict is this one (the answer is printed "
                  "still)")
      ->check(CLI::IsMember({std::string(app::toString(app::Verdict::guaranteed))}));
}

int verdictStatus(app::Verdict verdict, const std::string& required) {
  // Tested before `required`, so a point without an accuracy statement gives 1 even under
  // --require; another verdict short of the required one gives 3.
  if (verdict == app::Verdict::outside) return kFailure;
  if (!required.empty() && app::toString(verdict) != required) return kNotMet;
  return 0;
}

std::string footer(std::string_view example) {
  return "\nExample:\n  " + std::string(example) + "\n\n" + std::string(kExitStatuses);
}

}  // namespace cli
