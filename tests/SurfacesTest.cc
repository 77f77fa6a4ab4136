// SPDX-License-Identifier: MIT
// Each surface offers exactly the settings of the description of a point: the JSON reader, the
// tool's options and completions, CSV columns and the description the page is built from. The
// expectations come from iterating app::kSettings, never from a second list.
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "Completions.h"
#include "Csv.h"
#include "Options.h"
#include "app/Analysis.h"
#include "app/Description.h"
#include "app/JsonSurface.h"
#include "app/Operations.h"
#include "calcmod/Diagnostics.h"

namespace cli {
namespace {

using app::Json;
using app::kSettings;
using app::SettingInfo;
using app::SettingKind;
using testing::HasSubstr;

// The table's defaults as positional JSON arguments.
Json defaults() {
  // The JSON form has no names, only places, so the values must be pushed in the order of the
  // table. A choice goes in as text and a number as a JSON number, the types that the strict
  // reader is given here.
  Json args = Json::array();
  for (const SettingInfo& s : kSettings) {
    if (s.kind == SettingKind::choice) {
      args.push_back(s.default_text);
    } else {
      args.push_back(s.default_number);
    }
  }
  return args;
}

std::string longName(const SettingInfo& s) {
  const std::string option(s.option);
  // Takes what follows the last "--", so a text such as "-x,--example" gives "example". The result
  // has no dashes, the form in which CLI11 returns its long names.
  return option.substr(option.rfind("--") + 2);
}

// Silences the calculation's printed lines for the length of one test. setPrintSink hands back the
// sink it replaces, and the destructor puts that one back, so later tests in the same process
// print as before. The suites below use it under aliases to get test names of their own.
class Quiet : public testing::Test {
 protected:
  Quiet() : previous_(calcmod::setPrintSink([](std::string_view) {})) {}
  ~Quiet() override { calcmod::setPrintSink(previous_); }

 private:
  calcmod::PrintSink previous_;
};

using JsonReader = Quiet;

TEST_F(JsonReader, TakesEverySettingInItsPlaceAndNamesAWrongOne) {
  std::array<std::string, app::kSettingCount> storage;
  const Json args = defaults();
  const app::GivenSettings given =
      app::readSettings("assessment", args, app::SettingsForm::strict, storage);
  const app::Settings read = app::settingsOf(given);
  for (const SettingInfo& s : kSettings) {
    if (s.kind == SettingKind::choice) {
      EXPECT_EQ(read.*s.text, s.default_text) << s.name;
    } else {
      EXPECT_EQ(read.*s.number, s.default_number) << s.name;
    }
    // A fresh copy in each round, so that exactly one argument is wrong and the error can only be
    // about this setting.
    Json wrong = args;
    // A boolean is neither the text of a choice nor a number, so it is wrong for both kinds. The
    // enum value serves as the index, which holds only while the enum follows the order of the
    // table.
    wrong[static_cast<std::size_t>(s.setting)] = true;
    try {
      app::readSettings("assessment", wrong, app::SettingsForm::strict, storage);
      // ADD_FAILURE records the failure without leaving the test, so the remaining settings are
      // still tried.
      ADD_FAILURE() << s.name << " took a boolean";
    } catch (const app::CallError& e) {
      EXPECT_EQ(e.kind(), app::ErrorKind::arguments);
      EXPECT_THAT(e.what(), HasSubstr("(" + std::string(s.name) + ")"));
    }
    // The lenient form of calculation takes it and lets the rules refuse it.
    EXPECT_NO_THROW(app::readSettings("calculation", wrong, app::SettingsForm::lenient, storage));
  }
  Json shortList = args;
  shortList.erase(shortList.size() - 1);
  EXPECT_THROW(app::readSettings("assessment", shortList, app::SettingsForm::strict, storage),
               app::CallError);
}

// Text in the place of a number gets past the reader, unlike the boolean above, and comes back as
// a verdict instead of an exception. The reasons are compared as a whole array, so a second reason
// would fail too.
TEST_F(JsonReader, AnUnreadableNumberIsTheReasonOfTheOutsideVerdict) {
  for (const SettingInfo& s : kSettings) {
    if (s.kind != SettingKind::number) continue;
    Json args = defaults();
    args[static_cast<std::size_t>(s.setting)] = "not a number";
    const Json a = app::call(app::Api{}, app::Analysis{}, "assessment", args);
    EXPECT_EQ(a["verdict"], "outside") << s.name;
    EXPECT_EQ(a["reasons"], Json::array({"The " + std::string(s.label) + " is not a number."}));
  }
}

// The tool's options for one point, as the subcommands add them.
struct PointOptions {
  // The order of the members matters: sub is made from app, and the constructor's body hands
  // addSettings both sub and settings, which must exist by then. Parsing app fills settings.
  CLI::App app{"test", "lcr-accuracy-cli"};
  CLI::App* sub = app.add_subcommand("point", "one point");
  Settings settings;
  PointOptions() { addSettings(sub, settings); }
};

// Compares the two sets of names whole, so an option without a row in the table fails just as a
// row without an option does.
TEST(CliOptions, AreTheTablesSettingsWithTheirChoicesAndDefaults) {
  PointOptions p;
  std::set<std::string> offered;
  for (const CLI::Option* o : p.sub->get_options()) {
    for (const std::string& name : o->get_lnames()) {
      // CLI11 adds the help option by itself; it is no setting.
      if (name != "help") offered.insert(name);
    }
  }
  std::set<std::string> table;
  for (const SettingInfo& s : kSettings) {
    table.insert(longName(s));
    const CLI::Option* o = p.sub->get_option("--" + longName(s));
    EXPECT_EQ(o->get_required(), s.required) << s.name;
    if (s.kind == SettingKind::choice) {
      // Builds the list as the option's type name shows it, in the table's order: choices a, b and
      // c must appear as {a,b,c}.
      std::string list;
      for (std::string_view c : s.choices) list += (list.empty() ? "" : ",") + std::string(c);
      EXPECT_THAT(o->get_type_name(), HasSubstr("{" + list + "}")) << s.name;
      EXPECT_EQ(o->get_default_str(), s.default_text) << s.name;
    }
  }
  EXPECT_EQ(offered, table);
}

TEST(CliOptions, ReadEachNumberInItsUnitAndRefuseOneBelowItsSpan) {
  for (const SettingInfo& s : kSettings) {
    if (s.kind != SettingKind::number) continue;
    PointOptions p;
    std::vector<std::string> args = {"point"};
    for (const SettingInfo& r : kSettings) {
      // The other required settings need some value, or the parse would fail for their absence and
      // not for the one under test. Comparing addresses tells whether r and s are the same row.
      if (r.required && &r != &s) args.insert(args.end(), {"--" + longName(r), "1"});
    }
    // With the unit symbol V the text is "2kV", which must be read as 2000: the prefix is applied
    // and the unit dropped.
    args.insert(args.end(), {"--" + longName(s), "2k" + std::string(s.unit->symbol)});
    std::reverse(args.begin(), args.end());  // CLI11 reads a vector from its end
    try {
      p.app.parse(args);
    } catch (const CLI::Error& e) {
      ADD_FAILURE() << s.name << ": " << e.what();
    }
    EXPECT_EQ(p.settings.*s.number, 2000) << s.name;

    // A second set of options, so that nothing parsed above can count here.
    PointOptions below;
    args = {"point", "--" + longName(s), fmt::format("{}", s.min - 1)};
    for (const SettingInfo& r : kSettings) {
      if (r.required && &r != &s) args.insert(args.end(), {"--" + longName(r), "1"});
    }
    std::reverse(args.begin(), args.end());
    try {
      below.app.parse(args);
      ADD_FAILURE() << s.name << " took a value below its span";
    } catch (const CLI::ValidationError& e) {
      // The tool must give the same reason as the application's own rule for that value. Another
      // kind of CLI11 error is not caught here and fails the test.
      EXPECT_THAT(e.what(), HasSubstr(*app::refusal(s, s.min - 1))) << s.name;
    }
  }
}

// Looks for the names and choices as plain parts of the script for each shell. It shows that they
// are present, not that the shell offers them at the right place.
TEST(Completions, OfferEverySettingAndItsChoices) {
  PointOptions p;
  for (const char* shell : {"bash", "zsh", "fish"}) {
    const std::string script = completionScript(p.app, shell);
    for (const SettingInfo& s : kSettings) {
      EXPECT_THAT(script, HasSubstr(longName(s))) << shell << " " << s.name;
      for (std::string_view c : s.choices) {
        EXPECT_THAT(script, HasSubstr(std::string(c))) << shell << " " << s.name;
      }
    }
  }
}

using CsvColumns = Quiet;

// Any order; the point (the required settings) needed, every other one taking its default.
TEST_F(CsvColumns, AreTheSettingsNamesInAnyOrderAndThePointIsNeeded) {
  std::vector<std::string> names;
  for (const SettingInfo& s : kSettings) names.emplace_back(s.name);
  const auto header = [](const std::vector<std::string>& columns) {
    std::string out;
    for (const std::string& c : columns) out += (out.empty() ? "" : ",") + c;
    return out;
  };
  std::vector<std::string> reversed(names.rbegin(), names.rend());
  const CsvCalculation calculation(app::Analysis{}, Record{header(reversed), 1, false}, 1000);
  std::string row;
  // Walks the table backwards to match the reversed header, so each default stands under its own
  // column. The default_text is used for numbers as well, as a CSV row is all text.
  for (auto s = std::rbegin(kSettings); s != std::rend(kSettings); ++s) {
    row += (row.empty() ? "" : ",") + std::string(s->default_text);
  }
  std::string out;
  calculation.answer(Record{row, 2, false}, out);
  EXPECT_THAT(out, HasSubstr(",guaranteed,"));
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::vector<std::string> without = names;
    without.erase(without.begin() + static_cast<std::ptrdiff_t>(i));
    // An optional column left out must change nothing, as the full row already holds the default
    // of that setting.
    if (!kSettings[i].required) {
      const CsvCalculation lacking(app::Analysis{}, Record{header(without), 1, false}, 1000);
      std::string rest;
      for (std::size_t j = 0; j < names.size(); ++j) {
        if (j != i) rest += (rest.empty() ? "" : ",") + std::string(kSettings[j].default_text);
      }
      std::string brief;
      lacking.answer(Record{rest, 2, false}, brief);
      // The answer repeats the input row first. The two rows differ in length, so each is cut by
      // its own size and only the computed part is compared.
      EXPECT_EQ(brief.substr(rest.size()), out.substr(row.size())) << names[i];
      continue;
    }
    try {
      // The header alone must be refused: the constructor throws before a row is given, and its
      // message quotes the missing column.
      const CsvCalculation lacking(app::Analysis{}, Record{header(without), 1, false}, 1000);
      ADD_FAILURE() << names[i] << " was not needed";
    } catch (const std::runtime_error& e) {
      EXPECT_THAT(e.what(), HasSubstr("\"" + names[i] + "\""));
    }
  }
}

TEST(Description, ThePagesDescriptionListsTheTable) {
  const Json d = app::describe();
  // ASSERT, not EXPECT: the loop indexes a const Json array by enum value, which has no bounds
  // check, so a short list must end the test here.
  ASSERT_EQ(d["settings"].size(), app::kSettingCount);
  for (const SettingInfo& s : kSettings) {
    const Json& row = d["settings"][static_cast<std::size_t>(s.setting)];
    EXPECT_EQ(row["name"], s.name);
    EXPECT_EQ(row["kind"], s.kind == SettingKind::choice ? "choice" : "number");
  }
  ASSERT_EQ(d["verdicts"].size(), std::size(app::kVerdicts));
  for (const app::VerdictInfo& v : app::kVerdicts) {
    EXPECT_EQ(d["verdicts"][static_cast<std::size_t>(v.verdict)]["name"], v.name);
  }
}

}  // namespace
}  // namespace cli
