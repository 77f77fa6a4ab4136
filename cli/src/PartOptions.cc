// SPDX-License-Identifier: MIT
#include "PartOptions.h"

#include <fmt/format.h>

#include <memory>

#include "Quantity.h"

namespace cli {
namespace {

// Reads a component's value and measured loss figures from the command line into an
// app::ComponentPart. Setup and use are two steps: the add functions register options that write
// into a shared block of values, and the function they return copies that block into a part once
// parsing is done. The kinds listed here also let an error message name the quantity a wrong unit
// belongs to.
constexpr const ValueKind* kKinds[] = {&kCapacitance, &kInductance, &kImpedance};

CLI::Option* addValue(CLI::App* app, const std::string& name, double& target,
                      const std::string& description, const ValueKind& kind) {
  CLI::Option* option = app->add_option_function<std::string>(
      name,
      [&target, &kind](const std::string& text) { target = *parseQuantity(text, kind.units); },
      description);
  option->check(CLI::Validator(
      [&kind](std::string& text) { return valueError(text, kind, withArticle(kind.quantity)); }, "",
      "QUANTITY"));
  option->type_name("NUMBER");
  return option;
}

}  // namespace

const ValueKind& valueKindOf(const app::ComponentPart& part) {
  for (const ValueKind* kind : kKinds) {
    if (part.unit == kind->unit) return *kind;
  }
  // A unit that matches no listed kind is treated as an impedance.
  return kImpedance;
}

std::string withArticle(std::string_view quantity) {
  // Only the initial "c" takes "a", as in "a capacitance" against "an inductance"; a new quantity
  // with another consonant needs a change here. The name must not be empty, because front() reads
  // its first character.
  return fmt::format("{} {}", quantity.front() == 'c' ? "a" : "an", quantity);
}

std::string valueError(std::string_view text, const ValueKind& kind, std::string_view what) {
  // The option's own units are tried first, so a bare number it accepts is never blamed on another
  // kind. For "10nF" given as an inductance, that attempt fails, the loop finds that capacitance
  // reads it, and the message names both quantities.
  if (parseQuantity(text, kind.units)) return "";
  for (const ValueKind* other : kKinds) {
    if (other != &kind && parseQuantity(text, other->units)) {
      return fmt::format("\"{}\" is {}: {} takes the unit {}", text, withArticle(other->quantity),
                         what, kind.unit);
    }
  }
  return unreadableQuantity(text, kind.units);
}

std::function<void(app::ComponentPart&)> addMeasurementOptions(CLI::App* sub) {
  struct Values {
    std::string circuit = "auto";
    double phase = 0;
    double d = 0;
    double q = 0;
  };
  // The options keep plain references into this block, and only the returned function shares its
  // ownership. The caller must therefore hold that function until parsing has finished.
  auto v = std::make_shared<Values>();
  sub->add_option("--circuit", v->circuit, "Equivalent circuit the value means")
      ->check(CLI::IsMember({"auto", "series", "parallel"}))
      ->capture_default_str();
  CLI::Option* phase =
      addQuantity(sub, "--phase", v->phase, "Measured phase, degrees (-89.9)", units::kDegree);
  CLI::Option* d = sub->add_option("-D,--dissipation", v->d, "Measured dissipation factor D");
  CLI::Option* q = sub->add_option("-Q,--quality", v->q, "Measured quality factor Q");
  // CLI11 records an exclusion on both options, so these three pairs allow at most one of phase, D
  // and Q.
  phase->excludes(d)->excludes(q);
  d->excludes(q);
  return [v, phase, d, q](app::ComponentPart& part) {
    part.circuit = v->circuit == "series"     ? app::Circuit::series
                   : v->circuit == "parallel" ? app::Circuit::parallel
                                              : app::Circuit::automatic;
    // count() tells an option given as 0 from one left out: "-D 0" stores 0 in part.d, while no -D
    // leaves the field as it was.
    if (phase->count() > 0) part.phase = v->phase;
    if (d->count() > 0) part.d = v->d;
    if (q->count() > 0) part.q = v->q;
  };
}

std::function<app::ComponentPart()> addPartOptions(CLI::App* sub) {
  struct Values {
    double capacitance = 0;
    double inductance = 0;
    double impedance = 0;
  };
  auto v = std::make_shared<Values>();
  CLI::Option* cap = addValue(sub, "-C,--capacitance", v->capacitance,
                              "Capacitance, farads (10n, 4.7uF)", kCapacitance);
  CLI::Option* ind =
      addValue(sub, "-L,--inductance", v->inductance, "Inductance, henries (10mH)", kInductance);
  CLI::Option* imp = addValue(sub, "-z,--impedance", v->impedance,
                              "|Z| of the part, ohms (give --phase for its sign)", kImpedance);
  cap->excludes(ind)->excludes(imp);
  ind->excludes(imp);
  const std::function<void(app::ComponentPart&)> measured = addMeasurementOptions(sub);
  return [v, cap, ind, imp, measured] {
    // This runs when the returned function is called, not during the parse, so the caller has to
    // handle the CLI11 error there too.
    if (cap->count() + ind->count() + imp->count() == 0) {
      throw CLI::RequiredError("--capacitance, --inductance or --impedance");
    }
    app::ComponentPart part;
    // The exclusions leave one option given at most, so the order of these tests decides nothing;
    // it must only match the order used for the value below.
    const ValueKind& kind = cap->count() > 0   ? kCapacitance
                            : ind->count() > 0 ? kInductance
                                               : kImpedance;
    part.value = cap->count() > 0   ? v->capacitance
                 : ind->count() > 0 ? v->inductance
                                    : v->impedance;
    part.unit = kind.unit;
    measured(part);
    return part;
  };
}

}  // namespace cli
