// SPDX-License-Identifier: MIT
// The conversions: reactance, capacitance or inductance limits, and range designations.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Commands.h"
#include "Present.h"
#include "calcmod/Designations.h"

namespace cli {
namespace {

// "u" stands for the micro sign, which few keyboards have.
constexpr std::string_view kCapacitanceUnits[] = {"mF", "\u00b5F", "uF", "nF", "pF", "F"};
// Shares no spelling with the capacitance units. addLimitsCommand depends on that: a unit not
// found in the first list is taken for an inductance.
constexpr std::string_view kInductanceUnits[] = {"\u00b5H", "uH", "mH", "H", "nH"};

// Looks at the first letter alone: "uF" becomes "µF", while "mH" and an empty text come back
// unchanged.
std::string withMicroSign(std::string unit) {
  if (!unit.empty() && unit.front() == 'u') unit.replace(0, 1, "\u00b5");
  return unit;
}

}  // namespace

void addReactanceCommand(CLI::App& app, Action& action) {
  struct Options {
    double capacitance = 0;
    double inductance = 0;
    double frequency = 0;
    bool json = false;
  };
  // The options are bound to these fields by reference and the action reads them after this
  // function has returned, so they are shared with the lambdas and not kept on the stack.
  auto o = std::make_shared<Options>();
  CLI::App* sub =
      app.add_subcommand("reactance", "Reactance of an ideal capacitor or inductor, in ohms");
  CLI::Option* cap = addQuantity(sub, "-C,--capacitance", o->capacitance,
                                 "Capacitance, farads (4.7u)", units::kFarad);
  CLI::Option* ind = addQuantity(sub, "-L,--inductance", o->inductance,
                                 "Inductance, henries (10mH)", units::kHenry);
  // Refuses both options together. The callback refuses neither, so exactly one of them reaches
  // the calculation.
  cap->excludes(ind);
  addQuantity(sub, "-f,--frequency", o->frequency, "Frequency, hertz", units::kHertz)->required();
  addJsonFlag(sub, o->json);
  sub->footer(footer("lcr-accuracy-cli reactance --capacitance 1u --frequency 1k"));
  sub->callback([o, cap, ind, &action] {
    // Thrown during parsing, so run() reports it as a usage error and no action is stored.
    if (cap->count() + ind->count() == 0) {
      throw CLI::RequiredError("--capacitance or --inductance");
    }
    // Goes by whether the option was given, not by its value: with `-C 0` the part is still a
    // capacitor. The action gets the answer as a copy and needs no option pointers.
    const bool isCap = cap->count() > 0;
    action = [o, isCap] {
      const app::Api api;
      return runTyped(
          "reactance", o->json,
          [&] {
            return isCap ? api.calc_imp_cap(o->frequency, o->capacitance, "")
                         : api.calc_imp_ind(o->frequency, o->inductance, "");
          },
          printReactance);
    };
  });
}

void addLimitsCommand(CLI::App& app, Action& action) {
  struct Options {
    double lower = 0;
    double upper = 0;
    double phase = 0;
    double frequency = 0;
    std::string unit;
    bool json = false;
  };
  auto o = std::make_shared<Options>();
  CLI::App* sub = app.add_subcommand(
      "limits",
      "Capacitance or inductance limits that belong to impedance limits and a phase "
      "accuracy; the unit chooses which");
  addQuantity(sub, "--lower", o->lower, "Lower impedance limit, ohms", units::kOhm)->required();
  addQuantity(sub, "--upper", o->upper, "Upper impedance limit, ohms", units::kOhm)->required();
  addQuantity(sub, "--phase", o->phase, "Phase accuracy, degrees", units::kDegree)->required();
  addQuantity(sub, "-f,--frequency", o->frequency, "Frequency, hertz", units::kHertz)->required();
  // One list for both kinds of part. The check lets through exactly the spellings of the two
  // tables, "uF" and "µF" alike, so the action need not handle an unknown unit.
  std::vector<std::string> unitNames;
  for (auto u : kCapacitanceUnits) unitNames.emplace_back(u);
  for (auto u : kInductanceUnits) unitNames.emplace_back(u);
  sub->add_option("--unit", o->unit, "Unit of the results (F and H: unscaled; u for \u00b5)")
      ->required()
      ->check(CLI::IsMember(unitNames));
  addJsonFlag(sub, o->json);
  sub->footer(footer(
      "lcr-accuracy-cli limits --lower 158 --upper 160.3 --phase 0.1 --unit uF --frequency 1k"));
  sub->callback([o, &action] {
    action = [o] {
      // The calculation and the printed result get the spelling with the micro sign. `--unit uF`
      // is shown as "µF".
      const std::string shown = withMicroSign(o->unit);
      // Tests the unit as typed, which works because the table holds both spellings of micro. "uF"
      // is found and selects the capacitance calculation; "uH" is not and selects the inductance
      // one.
      const bool cap = std::find(std::begin(kCapacitanceUnits), std::end(kCapacitanceUnits),
                                 o->unit) != std::end(kCapacitanceUnits);
      const app::Api api;
      // The print lambda refers to `shown`, a local of this action, so it must not be kept beyond
      // this call.
      return runTyped(
          "limits", o->json,
          [&] {
            return cap ? api.calc_back_cap(o->frequency, o->lower, o->upper, shown, o->phase)
                       : api.calc_back_ind(o->frequency, o->lower, o->upper, shown, o->phase);
          },
          [&shown](const app::ComponentLimits& l) { return printLimits(l, shown); });
    };
  });
}

// Two conversions under one name: the option that was given sets the direction.
void addRangeCommand(CLI::App& app, Action& action) {
  struct Options {
    std::string designation;
    double value = 0;
    bool json = false;
  };
  auto o = std::make_shared<Options>();
  CLI::App* sub = app.add_subcommand(
      "range", "Converts a range designation to ohms (--designation) or ohms to one (--value)");
  CLI::Option* designation =
      sub->add_option("-d,--designation", o->designation, "Designation such as 10K, 3MEG");
  CLI::Option* value = addQuantity(sub, "--value", o->value, "Ohms (1500, 4.7k)", units::kOhm);
  // Together with the test in the callback this leaves exactly one option. Both at once fail here
  // in CLI11, none at all fails there with RequiredError.
  designation->excludes(value);
  addJsonFlag(sub, o->json);
  sub->footer(
      footer("lcr-accuracy-cli range --designation 2.2MEG\n  lcr-accuracy-cli range --value 1500"));
  sub->callback([o, designation, value, &action] {
    if (designation->count() + value->count() == 0) {
      throw CLI::RequiredError("--designation or --value");
    }
    // Decided during parsing and copied into the action. A `--value 0` counts as given and is
    // converted from ohms.
    const bool toFloat = designation->count() > 0;
    action = [o, toFloat] {
      // A generic lambda, because the two directions may answer with different types; the call to
      // printRange is resolved for the type at hand.
      const auto print = [](const auto& answer) { return printRange(answer); };
      // Each branch calls runTyped itself, since one lambda could not return both kinds of answer.
      if (toFloat) {
        return runTyped(
            "range", o->json, [&] { return calcmod::RangeToFloat(o->designation); }, print);
      }
      return runTyped(
          "range", o->json, [&] { return calcmod::FloatToRange(o->value); }, print);
    };
  });
}

}  // namespace cli
