// SPDX-License-Identifier: MIT
// The assessment's, the budget's and the advisor's answers as records, in any form of value:
// JSON for the service, Python's objects in the module. One description of their members serves
// both.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "app/Advice.h"
#include "app/Analysis.h"
#include "app/Budget.h"
#include "app/Description.h"
#include "app/JsonWriter.h"
#include "app/ResultFields.h"

namespace app {

/// What a builder `B` of records offers, its values being `B::Value`: object(), array(), null(),
/// number(double) (null where it is not finite), integer(std::uint64_t), text(std::string_view),
/// boolean(bool), set(Value& object, std::string_view key, Value), append(Value& array, Value).
/// A record's members come in the order they are set.
namespace records {

// Turns the answer structs into nested records through a builder `B`, which alone knows what a
// value is made of. `assessmentRecord`, `budgetRecord` and `adviceRecord` are the entry points:
// each opens an object, fills it with the helpers of `records` and returns it by value. The
// builder, passed by reference down through the calls, is the one thing they share. A part that is
// absent keeps its key with a null, so readers can rely on the keys; just `at_setting` and
// `instead` carry only the entries that apply.
inline constexpr double kPercent = 100;
// Stands as text in the place of a number, so a reader of a result has to expect either type under
// a figure's key.
inline constexpr std::string_view kUndefinedFigure = "undefined";

// Builds a small record in one expression. The braced list is evaluated left to right and set in
// that order, which keeps the member order the builder is promised. Elements of an initializer
// list are const, so values are copied out of it; larger arrays are therefore set with std::move
// instead of going through here.
template <typename B>
typename B::Value object(
    B& b, std::initializer_list<std::pair<std::string_view, typename B::Value>> members) {
  typename B::Value out = b.object();
  for (const auto& [key, value] : members) b.set(out, key, value);
  return out;
}

// An absent value and a present one that is not finite both end as null, since `number` maps the
// latter to null itself. A reader cannot tell the two apart.
template <typename B, typename T>
typename B::Value optionalNumber(B& b, const std::optional<T>& x) {
  return x ? b.number(*x) : b.null();
}

// Only absence gives null; a string that is present but empty stays a text.
template <typename B>
typename B::Value optionalText(B& b, const std::optional<std::string>& x) {
  return x ? b.text(*x) : b.null();
}

// Keeps order and duplicates. An empty vector gives an empty array, not null, so callers can
// iterate without a check.
template <typename B>
typename B::Value texts(B& b, const std::vector<std::string>& values) {
  typename B::Value out = b.array();
  for (const std::string& v : values) b.append(out, b.text(v));
  return out;
}

// A side without a bound, held as an infinity, comes out as null: lower 9.5 and upper infinite
// give {"lower": 9.5, "upper": null}.
template <typename B>
typename B::Value limits(B& b, const calcmod::Limits& l) {
  return object(b, {{"lower", b.number(l.lower)}, {"upper", b.number(l.upper)}});
}

// With no risk the whole value is null, rather than an object whose two members are null.
template <typename B>
typename B::Value risk(B& b, const std::optional<calcmod::GlobalRisk>& r) {
  if (!r) return b.null();
  return object(b, {{"pfa", b.number(r->pfa)}, {"pfr", b.number(r->pfr)}});
}

// One line of the budget. `terms` is an array even when empty, while `readings` is null for a row
// that does not come from repeated readings. An infinite `dof` reads as null through `number`.
template <typename B>
typename B::Value row(B& b, const BudgetRow& r) {
  typename B::Value out = b.object();
  b.set(out, "name", b.text(r.name));
  b.set(out, "kind", b.text(toString(r.kind)));
  b.set(out, "type", b.text(r.type_a ? "A" : "B"));
  b.set(out, "target", b.text(toString(r.target)));
  b.set(out, "distribution", b.text(calcmod::toString(r.distribution)));
  b.set(out, "value", b.number(r.value));
  b.set(out, "divisor", b.number(r.divisor));
  b.set(out, "u", b.number(r.u));
  b.set(out, "sensitivity", b.number(r.sensitivity));
  b.set(out, "contribution", b.number(r.contribution));
  b.set(out, "dof", b.number(r.dof));
  b.set(out, "share", b.number(r.share));
  typename B::Value terms = b.array();
  for (const BudgetTerm& t : r.terms) {
    b.append(terms, object(b, {{"name", b.text(t.name)},
                               {"value", b.number(t.value)},
                               {"unit", b.text(t.unit)}}));
  }
  b.set(out, "terms", std::move(terms));
  // Tests the readings themselves, not the `type_a` flag above, so the dereference below holds
  // whatever the flag says.
  if (r.type_a_readings) {
    const calcmod::TypeA& a = *r.type_a_readings;
    b.set(out, "readings",
          object(b, {{"n", b.integer(a.n)},
                     {"mean", b.number(a.mean)},
                     {"s", b.number(a.s)},
                     {"u", b.number(a.u)},
                     {"dof", b.number(a.dof)}}));
  } else {
    b.set(out, "readings", b.null());
  }
  return out;
}

// Gives the chosen rule's decision at the top and then the outcome of each rule, so a page can
// compare rules without asking again.
template <typename B>
typename B::Value decision(B& b, const BudgetDecision& d) {
  typename B::Value out = b.object();
  b.set(out, "limits", limits(b, d.limits));
  b.set(out, "rule", b.text(calcmod::toString(d.rule)));
  b.set(out, "r", b.number(d.r));
  b.set(out, "conformance", b.number(d.conformance));
  // The rule's enumerator value is the index, so `outcomes` must hold its entries in the order of
  // the enumerators of the rule. Changing one order without the other would report another rule's
  // decision here, while the array below would still look right.
  b.set(out, "decision",
        b.text(calcmod::toString(d.outcomes[static_cast<std::size_t>(d.rule)].decision)));
  typename B::Value outcomes = b.array();
  for (const RuleOutcome& o : d.outcomes) {
    b.append(outcomes, object(b, {{"rule", b.text(calcmod::toString(o.rule))},
                                  {"guard_band", b.number(o.guard_band)},
                                  {"acceptance", limits(b, o.acceptance)},
                                  {"decision", b.text(calcmod::toString(o.decision))}}));
  }
  b.set(out, "outcomes", std::move(outcomes));
  // Both arms have the type `B::Value`, as the conditional needs; `null()` of a builder has to
  // return that type too.
  b.set(out, "prior",
        d.prior
            ? object(b, {{"mean", b.number(d.prior->mean)}, {"sigma", b.number(d.prior->sigma)}})
            : b.null());
  b.set(out, "risk", risk(b, d.risk));
  b.set(out, "pfa_target", optionalNumber(b, d.pfa_target));
  b.set(out, "pfa_guard_band", optionalNumber(b, d.pfa_guard_band));
  b.set(out, "pfa_guard_band_risk", risk(b, d.pfa_guard_band_risk));
  return out;
}

/// The seven figures by name, or "undefined" for each in the failure record.
template <typename B>
typename B::Value result(B& b, const CalculationResult& r) {
  typename B::Value out = b.object();
  for (const FieldInfo& f : kResultFields) {
    // Decided by `defined` for the record as a whole: the keys are the same either way, but in the
    // failure record each one holds text. A defined figure that is not finite would read as null
    // instead.
    b.set(out, f.name, r.defined ? b.number(r.*f.member) : b.text(kUndefinedFigure));
  }
  return out;
}

// Walks the settings table, so a setting added there appears here without a change.
template <typename B>
typename B::Value settings(B& b, const Settings& s) {
  typename B::Value out = b.object();
  for (const SettingInfo& info : kSettings) {
    // The entry's kind says which of its two member pointers to follow: `text` for a choice,
    // `number` for any other kind. An entry must therefore fill the pointer that matches its kind.
    b.set(out, info.name,
          info.kind == SettingKind::choice ? b.text(s.*info.text) : b.number(s.*info.number));
  }
  return out;
}

// Serves the listed proposals and `best` alike, so both have one shape. `ratio`, `expanded` and
// `warning` are null where the proposal has none.
template <typename B>
typename B::Value proposal(B& b, const Proposal& p) {
  typename B::Value out = b.object();
  b.set(out, "settings", settings(b, p.settings));
  b.set(out, "verdict", b.text(toString(p.verdict)));
  b.set(out, "result", result(b, p.result));
  b.set(out, "figure", b.number(p.figure));
  b.set(out, "ratio", optionalNumber(b, p.ratio));
  b.set(out, "expanded", optionalNumber(b, p.expanded));
  b.set(out, "part_voltage", b.number(p.part_voltage));
  b.set(out, "part_current", b.number(p.part_current));
  b.set(out, "warning", optionalText(b, p.warning));
  return out;
}

/// The seven figures by name, unrounded as they are.
template <typename B>
typename B::Value figures(B& b, const Figures& f) {
  typename B::Value out = b.object();
  for (const FieldInfo& field : kResultFields) {
    // The field's enumerator value is the index, so the figures must be stored in the order of
    // `Field`. `result` does not depend on that order, as it goes through member pointers.
    b.set(out, field.name, b.number(f[static_cast<std::size_t>(field.field)]));
  }
  return out;
}

// Lays the flat struct out in groups. Values are passed on as they are and nothing is computed
// again, so `value` under `basic_accuracy` is the stored sum: a figure of 0.1 with a correction of
// 0.02 shows 0.12 only if `basic` holds it.
template <typename B>
typename B::Value breakdown(B& b, const Breakdown& d) {
  typename B::Value out = b.object();
  b.set(out, "mode", b.text(d.mode));
  // RDC has no accuracy range, hence null. Its DC figure still appears under `basic_accuracy`,
  // which is set for both modes.
  if (d.accuracy_range) {
    const Breakdown::Row& r = *d.accuracy_range;
    b.set(out, "accuracy_range",
          object(b, {{"table", b.text(r.table)},
                     {"name", b.text(r.name)},
                     {"figure", b.number(r.figure)},
                     {"class", b.text(r.row_class)}}));
  } else {
    b.set(out, "accuracy_range", b.null());
  }
  b.set(out, "basic_accuracy",
        object(b, {{"figure", b.number(d.figure)},
                   {"correction", b.number(d.correction)},
                   {"value", b.number(d.basic)}}));
  b.set(out, "factors",
        object(b, {{"Ksl", b.number(d.ksl)},
                   {"Kms", b.number(d.kms)},
                   {"Kcl", b.number(d.kcl)},
                   {"Kb", b.number(d.kb)},
                   {"Kt", b.number(d.kt)},
                   {"Kf", b.number(d.kf)}}));
  b.set(out, "measurement_range",
        object(b, {{"name", b.text(d.measurement_range)},
                   {"low", b.number(d.range_low)},
                   {"high", b.number(d.range_high)}}));
  b.set(out, "calibration",
        object(b, {{"impedance", b.number(d.calibration_impedance)},
                   {"phase", b.number(d.calibration_phase)}}));
  b.set(out, "unrounded", figures(b, d.unrounded));
  b.set(out, "rounded", figures(b, d.rounded));
  return out;
}

}  // namespace records

/// An assessment as a record, with `result` (the record of `calculation` as the surface answers
/// it) in its place.
template <typename B>
typename B::Value assessmentRecord(B& b, const Assessment& a, typename B::Value result) {
  using namespace records;
  typename B::Value out = b.object();
  b.set(out, "verdict", b.text(toString(a.verdict)));
  b.set(out, "reasons", texts(b, a.reasons));
  b.set(out, "permitted_level",
        a.permitted_level ? object(b, {{"min", b.number(a.permitted_level->min)},
                                       {"max", b.number(a.permitted_level->max)}})
                          : b.null());
  // Keyed by the setting's name, so a form can look up the reason for a field directly. With no
  // setting out of its span this is an empty object, not null.
  typename B::Value at = b.object();
  for (const SettingReason& r : a.at_setting) b.set(at, info(r.setting).name, b.text(r.reason));
  b.set(out, "at_setting", std::move(at));
  b.set(out, "result", std::move(result));
  // What a figure reads as where it is no figure, so that no surface re-applies the rule.
  typename B::Value instead = b.object();
  // The failure record already reads as text for each figure, so there is nothing to replace.
  // Otherwise the number stays in `result` and only the figures that must not be read as numbers
  // get an entry here: a phase accuracy of 95° is kept as 95 and listed as "not meaningful". The
  // verdict is needed too, because it can void a figure whose own value looks ordinary.
  if (a.result.defined) {
    for (const FieldInfo& field : kResultFields) {
      if (const auto text = figureInstead(field.field, figure(a.result, field.field), a.verdict)) {
        b.set(instead, field.name, b.text(*text));
      }
    }
  }
  b.set(out, "instead", std::move(instead));
  b.set(out, "breakdown", a.breakdown ? breakdown(b, *a.breakdown) : b.null());
  return out;
}

/// An assessment as a record, its result as the record of `calculation` by name.
template <typename B>
typename B::Value assessmentRecord(B& b, const Assessment& a) {
  // `result` needs its qualifier because this function has no using-directive for `records`. In
  // the overload above, the parameter of the same name hides the helper.
  return assessmentRecord(b, a, records::result(b, a.result));
}

/// A budget as a record; infinite ν is null.
template <typename B>
typename B::Value budgetRecord(B& b, const Budget& budget) {
  using namespace records;
  typename B::Value out = b.object();
  // Anything but series reads as "parallel", so the point must carry a circuit that is already
  // settled; `automatic` would come out as "parallel" as well.
  b.set(out, "part",
        object(b, {{"kind", b.text(toString(budget.point.kind))},
                   {"circuit",
                    b.text(budget.point.circuit == Circuit::series ? "series" : "parallel")},
                   {"impedance", b.number(budget.point.impedance)},
                   {"phase", b.number(budget.point.phase)},
                   {"frequency", b.number(budget.frequency)}}));
  b.set(out, "quantity", b.text(toString(budget.quantity)));
  b.set(out, "unit", b.text(unitOf(budget.quantity)));
  b.set(out, "value", b.number(budget.value));
  b.set(out, "verdict", b.text(toString(budget.assessment.verdict)));
  b.set(out, "reasons", texts(b, budget.assessment.reasons));
  typename B::Value rows = b.array();
  for (const BudgetRow& r : budget.rows) b.append(rows, row(b, r));
  b.set(out, "rows", std::move(rows));
  b.set(out, "combined", b.number(budget.combined));
  // The combined uncertainty in percent of the value's magnitude, before the coverage factor `k`:
  // 0.002 on a value of -0.5 gives 100 * 0.002 / 0.5 = 0.4. The absolute value keeps it positive
  // for negative quantities, and a value of zero has no relative form, so it gives null.
  b.set(
      out, "relative",
      budget.value != 0 ? b.number(kPercent * budget.combined / std::abs(budget.value)) : b.null());
  b.set(out, "dof", b.number(budget.dof));
  b.set(out, "coverage", b.number(budget.coverage));
  b.set(out, "k", b.number(budget.k));
  b.set(out, "expanded", b.number(budget.expanded));
  // The simulation's own numbers come from `result`; `tolerance`, `agrees` and `disagreement`
  // belong to the comparison with the budget and sit one level up in the struct. Here they are
  // merged into one object.
  if (budget.monte_carlo) {
    const calcmod::McResult& m = budget.monte_carlo->result;
    b.set(out, "monte_carlo",
          object(b, {{"mean", b.number(m.mean)},
                     {"u", b.number(m.u)},
                     {"low", b.number(m.low)},
                     {"high", b.number(m.high)},
                     {"trials", b.integer(m.trials)},
                     {"converged", b.boolean(m.converged)},
                     {"tolerance", b.number(budget.monte_carlo->tolerance)},
                     {"agrees", b.boolean(budget.monte_carlo->agrees)},
                     {"disagreement", b.text(toString(budget.monte_carlo->disagreement))}}));
  } else {
    b.set(out, "monte_carlo", b.null());
  }
  // Set independently of `monte_carlo`, so a null there can be told apart: with a text here the
  // simulation gave an error, with null there is none to report.
  b.set(out, "monte_carlo_error", optionalText(b, budget.monte_carlo_error));
  b.set(out, "decision", budget.decision ? decision(b, *budget.decision) : b.null());
  return out;
}

/// The advisor's answer as a record.
template <typename B>
typename B::Value adviceRecord(B& b, const Advice& advice) {
  using namespace records;
  typename B::Value out = b.object();
  typename B::Value list = b.array();
  // Appends in the order of the list, which carries meaning: the fastest comes first.
  for (const Proposal& p : advice.proposals) b.append(list, proposal(b, p));
  b.set(out, "proposals", std::move(list));
  b.set(out, "searched", b.integer(advice.searched));
  // The pointer is only read here and null means no preset was used. Just the name and description
  // go out; the condition's limits and levels do not.
  b.set(out, "condition",
        advice.condition ? object(b, {{"name", b.text(advice.condition->name)},
                                      {"description", b.text(advice.condition->description)}})
                         : b.null());
  b.set(out, "uncertainty_of",
        advice.uncertainty_of ? b.text(toString(*advice.uncertainty_of)) : b.null());
  b.set(out, "best", advice.best ? proposal(b, *advice.best) : b.null());
  b.set(out, "limit", optionalText(b, advice.limit));
  return out;
}

/// Builds records as Json values.
struct JsonRecords {
  using Value = Json;
  static Json object() { return Json::object(); }
  static Json array() { return Json::array(); }
  // Returning Json rather than a bare nullptr gives both arms of the conditionals above the same
  // type.
  static Json null() { return nullptr; }
  // JSON has no form for NaN or infinity, so they become null here, and the templates rely on this
  // instead of checking. Both arms are wrapped in Json because a double and a nullptr have no
  // common type.
  static Json number(double x) { return std::isfinite(x) ? Json(x) : Json(nullptr); }
  // Handed over as an integer, without a detour through double, which would lose exactness above
  // 2^53.
  static Json integer(std::uint64_t x) { return x; }
  static Json text(std::string_view s) { return s; }
  static Json boolean(bool x) { return x; }
  static void set(Json& object, std::string_view key, Json value) {
    // Assigns, so setting a key again replaces its value. The key is copied into a string of its
    // own, and the value, taken by value, is moved in.
    object[std::string(key)] = std::move(value);
  }
  static void append(Json& array, Json value) { array.push_back(std::move(value)); }
};

}  // namespace app
