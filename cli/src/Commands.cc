// SPDX-License-Identifier: MIT
#include "Commands.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Present.h"
#include "app/Analysis.h"
#include "calcmod/Evaluation.h"
#include "calcmod/Sweep.h"
#include "calcmod/Voltage.h"

namespace cli {
namespace {

using app::Json;

// The help shows the value `source` holds at this call, so callers must set their default before
// calling. The check refuses spellings other than "10R" and "100R".
CLI::Option* addSourceOption(CLI::App* sub, std::string& source) {
  return sub->add_option("--source", source, "Source impedance")
      ->check(CLI::IsMember({"10R", "100R"}))
      ->capture_default_str();
}

// Why `check` finds a point not valid, in the service's words for the same point on the tables
// check consults (QUORIN's, AC).
std::vector<std::string> invalidityReasons(double impedance, double frequency, double level,
                                           const std::string& source) {
  // Fields not set here keep the defaults of Settings.
  Settings s;
  s.device = "QUORIN";
  s.mode = "AC";
  s.imp = impedance;
  s.freq = frequency;
  s.test_volt = level;
  s.src_imp = source;
  std::vector<std::string> reasons = app::Analysis{}.assessment(s).reasons;
  // The assessment may give no reason for a point that check refused. The general sentence then
  // stands in, so the caller has at least one line to print.
  if (reasons.empty()) {
    reasons.emplace_back(
        "the point lies in no accuracy range, or its level outside its voltage range");
  }
  return reasons;
}

}  // namespace

void addEvaluateCommand(CLI::App& app, Action& action) {
  struct Options {
    Settings settings;
    std::string range;
    bool generous = false;
    bool noKf = false;
    bool json = false;
  };
  // CLI11 writes the parsed values into these fields by reference after this function has
  // returned. The callback and the action each hold a shared_ptr, which keeps the fields alive
  // until the action has run.
  auto o = std::make_shared<Options>();
  CLI::App* sub = app.add_subcommand(
      "evaluate",
      "Absolute impedance accuracy (a fraction) and phase accuracy (degrees) of a "
      "point, with the 0.03\u00b0 phase floor");
  addSettings(sub, o->settings);
  sub->add_option("--range", o->range, "Measurement range designation for the calibration term")
      ->required();
  sub->add_flag("--generous", o->generous, "Consult the generous rows of the accuracy tables");
  sub->add_flag("--no-kf", o->noKf, "Leave out the frequency factor");
  addJsonFlag(sub, o->json);
  sub->footer(footer("lcr-accuracy-cli evaluate -z 1k -f 1k --range 1K"));
  // Runs during parsing and does no more than store the work. `action` is captured by reference
  // and must outlive the parse, while `o` is copied into both lambdas.
  sub->callback([o, &action] {
    action = [o] {
      const Settings& s = o->settings;
      return runTyped(
          "evaluate", o->json,
          [&] {
            // The last argument says whether to apply the frequency factor, so the flag is
            // negated: without --no-kf it is true.
            return app::finitePair(calcmod::getAccuracy(
                s.imp, s.freq, s.test_volt, s.src_imp, o->range, s.speed, s.temperature, s.cable,
                s.bias, s.device, s.mode, o->generous, !o->noKf));
          },
          printAccuracy);
    };
  });
}

// The exit status has three outcomes: 0 for a valid point, kNotMet for one that is not valid, and
// kFailure when no answer could be had.
void addCheckCommand(CLI::App& app, Action& action) {
  struct Options {
    double impedance = 0;
    double frequency = 0;
    double level = 1;
    std::string source = "100R";
    std::string range;
    bool json = false;
  };
  auto o = std::make_shared<Options>();
  CLI::App* sub =
      app.add_subcommand("check",
                         "Whether a point (impedance, frequency, level) can be measured; exit "
                         "status 3 and the reason on standard error when it cannot");
  addQuantity(sub, "-z,--impedance", o->impedance, "Impedance, ohms", units::kOhm)->required();
  addQuantity(sub, "-f,--frequency", o->frequency, "Frequency, hertz", units::kHertz)->required();
  // default_str changes the help text alone. The value used without --level is the initial value
  // of the field, so the two must be changed together.
  addQuantity(sub, "--level", o->level, "Test signal level, volts", units::kVolt)->default_str("1");
  addSourceOption(sub, o->source);
  sub->add_option("--range", o->range, "Range designation (accepted, not consulted)");
  addJsonFlag(sub, o->json);
  sub->footer(footer("lcr-accuracy-cli check -z 50 -f 100001 --level 1.5 --source 10R"));
  sub->callback([o, &action] {
    action = [o] {
      // `valid` wraps a bool, so two tests are needed: `!valid` means there is no answer,
      // `!*valid` means the answer is no. A point that cannot be measured passes the first test
      // and ends at kNotMet.
      const auto valid = answerOf("check", [&] {
        return calcmod::isValidMeasurementPoint(o->impedance, o->frequency, o->level, o->range,
                                                o->source);
      });
      if (!valid) return kFailure;
      if (o->json) {
        printJson(*valid);
      } else {
        printValidity(*valid);
      }
      if (*valid) return 0;
      // Standard output keeps the bare answer; the reason goes with the failures, to stderr.
      printFailure("check", "not valid");
      // The reasons come from a second calculation, made after the answer is out and just for a
      // point that is not valid. With --json, too, they go to standard error, so the JSON stays
      // whole.
      for (const std::string& reason :
           invalidityReasons(o->impedance, o->frequency, o->level, o->source)) {
        std::fprintf(stderr, "  %s\n", reason.c_str());
      }
      return kNotMet;
    };
  });
}

void addVoltageRangeCommand(CLI::App& app, Action& action) {
  struct Options {
    double impedance = 0;
    double frequency = 0;
    std::string source = "100R";
    bool json = false;
  };
  auto o = std::make_shared<Options>();
  CLI::App* sub = app.add_subcommand("voltage-range",
                                     "The test signal levels a point accepts (frequency 0 for DC)");
  addSourceOption(sub, o->source);
  addQuantity(sub, "-z,--impedance", o->impedance, "Impedance, ohms", units::kOhm)->required();
  addQuantity(sub, "-f,--frequency", o->frequency, "Frequency, hertz", units::kHertz)->required();
  addJsonFlag(sub, o->json);
  sub->footer(footer("lcr-accuracy-cli voltage-range -z 50 -f 1M"));
  sub->callback([o, &action] {
    action = [o] {
      // Turns the optional reference into a pointer, with null for "no row". The pointer leads to
      // the row that `found` refers to, not into the local `found`.
      const auto row = answerOf("voltage-range", [&]() -> const calcmod::VoltageRange* {
        const auto found = calcmod::getVoltageRange(o->source, o->impedance, o->frequency);
        return found ? &found->get() : nullptr;
      });
      // Keeps apart "no answer" (`row` is empty, status kFailure) and "no voltage range for this
      // point" (`*row` is null). The second is a regular answer: JSON null with status 0, while
      // the printed form gets its status from printVoltageRange.
      if (!row) return kFailure;
      if (o->json) {
        printJson(*row != nullptr ? app::toJson(**row) : Json(nullptr));
        return 0;
      }
      return printVoltageRange(*row);
    };
  });
}

void addSweepLimitsCommand(CLI::App& app, Action& action) {
  struct Options {
    double level = 0;
    double impedance = 0;
    int source = 100;
    bool strict = false;
    bool json = false;
  };
  auto o = std::make_shared<Options>();
  CLI::App* sub = app.add_subcommand(
      "sweep-limits", "Lowest and highest frequency of a sweep over a resistance at one level");
  addQuantity(sub, "--level", o->level, "Test signal level, volts", units::kVolt)->required();
  addQuantity(sub, "-z,--impedance", o->impedance, "Resistance, ohms", units::kOhm)->required();
  // Converts the text to the number the calculation takes. CLI11 runs the IsMember check first, so
  // just four spellings arrive and the prefix decides: "100R" starts with "100" and gives 100,
  // "10R" does not and gives 10.
  sub->add_option_function<std::string>(
         "--source",
         [o](const std::string& text) { o->source = text.rfind("100", 0) == 0 ? 100 : 10; },
         "Source impedance: 10 or 100 (10R and 100R alike)")
      ->check(CLI::IsMember({"10", "100", "10R", "100R"}))
      ->default_str("100");
  // The default "100" above is help text; without --source the initial value of the field counts,
  // and it has to agree.
  sub->add_flag("--strict", o->strict,
                "Strict ends of the resistance intervals (100 \u03a9 source)");
  addJsonFlag(sub, o->json);
  sub->footer(footer("lcr-accuracy-cli sweep-limits --level 0.5 -z 10k --strict"));
  sub->callback([o, &action] {
    action = [o] {
      return runTyped(
          "sweep-limits", o->json,
          [&] {
            // The last argument is the opposite of --strict, so a call without the flag passes
            // true.
            return app::finitePair(calcmod::getMinMaxFrequencyForSweepSettings(
                o->level, o->impedance, o->source, !o->strict));
          },
          printSweepLimits);
    };
  });
}

}  // namespace cli
