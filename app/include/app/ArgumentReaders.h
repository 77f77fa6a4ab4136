// SPDX-License-Identifier: MIT
// The readers of the budget's, the advisor's and a part's arguments, over any view of their
// values: Json here, Python's objects in the module. One reader, one set of errors, for both.
#pragma once

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Advice.h"
#include "app/Budget.h"
#include "app/Component.h"
#include "app/Description.h"
#include "app/JsonSurface.h"

namespace app {

/// What a view `V` of an argument value offers the readers: isNull(), isObject(), isArray(),
/// isNumber(), isText(), isBoolean(); number(), boolean(), text() of a value of that kind;
/// size() and at(i) of an array; member(key) of an object (nothing when absent) and keys() in
/// their order; dump(), the value's JSON text, for a choice that is no text; typeName(), JSON's
/// name of its kind, for errors.
class JsonView {
 public:
  // The view keeps the address of `j` and copies nothing, so the Json must outlive the view and
  // each view taken from it with at() or member(). A temporary Json must not be wrapped in a view
  // that is kept.
  explicit JsonView(const Json& j) noexcept : j_(&j) {}
  bool isNull() const noexcept { return j_->is_null(); }
  bool isObject() const noexcept { return j_->is_object(); }
  bool isArray() const noexcept { return j_->is_array(); }
  bool isNumber() const noexcept { return j_->is_number(); }
  bool isText() const noexcept { return j_->is_string(); }
  bool isBoolean() const noexcept { return j_->is_boolean(); }
  // Integers convert to double here as well, since isNumber() also holds for them. The typed
  // getters throw the library's own type error on another kind, so the readers test the kind first
  // and report in their own words.
  double number() const { return j_->get<double>(); }
  bool boolean() const { return j_->get<bool>(); }
  std::string text() const { return j_->get<std::string>(); }
  std::size_t size() const noexcept { return j_->size(); }
  // The const index operator does not check its bound, so `i` must be below size(). The readers
  // compare size() with the count they need, or loop up to it, before they call this.
  JsonView at(std::size_t i) const { return JsonView((*j_)[i]); }
  // A value that is no object has no members, so the result is empty then too. A member holding
  // null is still returned; given() is the variant that treats null as absent.
  std::optional<JsonView> member(std::string_view key) const {
    const auto it = j_->find(key);
    if (it == j_->end()) return std::nullopt;
    return JsonView(*it);
  }
  // For an object these are its keys in the container's iteration order, which decides which
  // unknown member onlyMembers() reports first.
  std::vector<std::string> keys() const {
    std::vector<std::string> out;
    for (const auto& item : j_->items()) out.push_back(item.key());
    return out;
  }
  std::string dump() const { return j_->dump(); }
  std::string_view typeName() const noexcept { return j_->type_name(); }

 private:
  // A pointer and not a reference, so that views stay assignable.
  const Json* j_;
};

namespace reading {

// These three differ only in the exception they throw. Because they never return, a reader can
// write `if (!m) badPart(...)` and dereference `m` on the next line without an else. They are also
// handed to onlyMembers() as its `bad`, which gives the shared check the error type of the
// argument being read.
[[noreturn]] inline void badPart(const std::string& reason) { throw ComponentInputError(reason); }
[[noreturn]] inline void badBudget(const std::string& reason) { throw BudgetInputError(reason); }
[[noreturn]] inline void badAdvice(const std::string& reason) { throw AdviceInputError(reason); }

// Refuses the first key that is not in `keys`, whatever its value, even null. Without this a
// misspelt optional member such as "circut" would be dropped and its default used without a word.
// The match is exact, including case. Each caller makes sure that `j` is an object first.
template <typename V, typename Bad>
void onlyMembers(const V& j, std::string_view what, std::initializer_list<std::string_view> keys,
                 Bad bad) {
  for (const std::string& key : j.keys()) {
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
      bad(fmt::format("{} has no member '{}'", what, key));
    }
  }
}

// A member that is neither absent nor null.
template <typename V>
std::optional<V> given(const V& j, std::string_view key) {
  // With null folded into absence, callers can apply one default to both, for example with
  // value_or().
  std::optional<V> m = j.member(key);
  if (m && m->isNull()) return std::nullopt;
  return m;
}

// --- a part -----------------------------------------------------------------------------------

template <typename V>
std::optional<double> partNumber(const V& j, std::string_view key, std::string_view what) {
  const std::optional<V> m = given(j, key);
  if (!m) return std::nullopt;
  // Texts are refused even when they look numeric, unlike the point's settings, where a numeric
  // text is accepted. They get a message of their own that quotes the text, so that someone who
  // sent "100n" learns that prefixes are not read.
  if (m->isText()) {
    badPart(
        fmt::format("{} {} must be a number, not the text \"{}\" (no prefix or unit is read here)",
                    what, key, m->text()));
  }
  // What remains here is a boolean, an array or an object, as null already returned above as
  // absent.
  if (!m->isNumber()) badPart(fmt::format("{} {} must be a number or null", what, key));
  return m->number();
}

}  // namespace reading

/// A part from its object {value, unit, circuit, phase, d, q}. Throws ComponentInputError.
template <typename V>
ComponentPart readComponentPart(const V& j) {
  using namespace reading;
  if (!j.isObject()) badPart("the part must be an object");
  onlyMembers(j, "the part", {"value", "unit", "circuit", "phase", "d", "q"}, badPart);
  ComponentPart part;
  const std::optional<double> value = partNumber(j, "value", "part");
  // A null value ends here too, because partNumber() returns nothing for it.
  if (!value) badPart("the part needs a value");
  part.value = *value;
  // This uses member() and not given(): a null unit is present but is no text, so it fails the
  // same test as a missing one. Whether the text names a known unit is not decided here.
  const std::optional<V> unit = j.member("unit");
  if (!unit || !unit->isText()) badPart("the part needs a unit (a text)");
  part.unit = unit->text();
  std::string circuit = "auto";
  if (const std::optional<V> c = given(j, "circuit")) {
    if (!c->isText()) badPart("part circuit must be a text");
    circuit = c->text();
  }
  if (circuit == "series") {
    part.circuit = Circuit::series;
  } else if (circuit == "parallel") {
    part.circuit = Circuit::parallel;
  } else if (circuit != "auto") {
    // "auto" matches none of the branches and leaves `part.circuit` as ComponentPart initialises
    // it, just as a missing or null circuit does.
    badPart(fmt::format("unknown circuit '{}': use auto, series or parallel", circuit));
  }
  // Each of the three stays empty when absent or null. They are read independently, with no check
  // here of how they relate to each other.
  part.phase = partNumber(j, "phase", "part");
  part.d = partNumber(j, "d", "part");
  part.q = partNumber(j, "q", "part");
  return part;
}

/// The settings of a point for operation `op`, in either form (see SettingsForm). The texts
/// view `storage`. Throws CallError (arguments) for a wrong count, and in the strict form for a
/// wrong type.
template <typename V>
GivenSettings readSettingsOf(std::string_view op, const V& array, SettingsForm form,
                             std::array<std::string, kSettingCount>& storage) {
  const std::size_t count = array.size();
  if (count < kCalculationSettingCount || count > kSettingCount) {
    // The message names the bound that was missed: the required count when there are too few
    // arguments, the full count when there are too many.
    const std::size_t expected =
        count < kCalculationSettingCount ? kCalculationSettingCount : kSettingCount;
    throw CallError(ErrorKind::arguments,
                    fmt::format("{} takes {} arguments ({} given)", op, expected, count));
  }
  GivenSettings given;
  const bool strict = form == SettingsForm::strict;
  for (const SettingInfo& s : kSettings) {
    // The enumerator's value serves as the position in the argument array and as the index into
    // `storage`, `texts` and `numbers`. The order of the enumerators is therefore part of the
    // call's interface and must stay in step with kSettings.
    const auto i = static_cast<std::size_t>(s.setting);
    if (i >= count) {
      given.setDefault(s);  // an optional setting left out
      continue;
    }
    const V arg = array.at(i);
    if (s.kind == SettingKind::choice) {
      if (arg.isText()) {
        // text() returns a temporary string, so it is parked in the caller's array before a view
        // is taken. `storage` must outlive the returned settings, and its strings must not be
        // changed while they are in use.
        storage[i] = arg.text();
      } else if (strict) {
        throw CallError(ErrorKind::arguments,
                        fmt::format("{}: argument {} ({}) must be a text, not {}", op, i + 1,
                                    s.name, arg.typeName()));
      } else {
        // It matches no choice: the failure arises at the step that reads it, as for any text.
        storage[i] = arg.dump();
      }
      // The view is taken after either assignment above; taken earlier, it could point at a buffer
      // that the assignment replaced.
      given.texts[i] = storage[i];
    } else {
      // The strict form stops at a boolean, null, array or object. The lenient form lets these
      // through, and they become Numeric::invalid() below, which never converts.
      if (strict && !arg.isNumber() && !arg.isText()) {
        throw CallError(
            ErrorKind::arguments,
            fmt::format("{}: argument {} ({}) must be a number or a numeric text, not {}", op,
                        i + 1, s.name, arg.typeName()));
      }
      if (arg.isNumber()) {
        given.numbers[i] = Numeric(arg.number());
      } else if (arg.isText()) {
        storage[i] = arg.text();
        given.numbers[i] = Numeric(std::string_view(storage[i]));
      } else {
        given.numbers[i] = Numeric::invalid();
      }
    }
  }
  return given;
}

/// The settings of a point from their array, for operation `op`, read leniently (a setting no
/// number reads from is NaN, which the assessment answers as `outside`). Throws
/// ComponentInputError, and CallError (arguments) for a wrong count.
template <typename V>
Settings readPointSettings(const V& j, std::string_view op) {
  // This comes before the count check because a Json object or scalar also has a size, and the
  // caller would be told of a wrong count instead of a wrong kind.
  if (!j.isArray()) {
    reading::badPart(
        fmt::format("the settings must be an array of the {} settings", kSettingCount));
  }
  // `given` views these strings, so the array has to live until settingsOf() has run at the end.
  std::array<std::string, kSettingCount> storage;
  const GivenSettings given =
      readSettingsOf(fmt::format("{}: settings", op), j, SettingsForm::lenient, storage);
  // The part's frequency has no failure record to fall back on: a text that does not read says so.
  const V freq = j.at(static_cast<std::size_t>(Setting::freq));
  // `read` merely receives the conversion and is then dropped; what counts is whether it
  // succeeded. The test covers texts alone: a boolean or null frequency passes on as an invalid
  // number under the lenient rule.
  if (double read = 0; freq.isText() && !given.number(Setting::freq).toDouble(read)) {
    reading::badPart(fmt::format(
        "the frequency \"{}\" is not a number (no prefix or unit is read here)", freq.text()));
  }
  return settingsOf(given);
}

// --- the budget -------------------------------------------------------------------------------

namespace reading {

// The most trials a caller may ask for: 80 MB of values.
inline constexpr double kMaxTrials = 1e7;
inline constexpr double kPercentOf = 100;

// Null and absent both give nothing, so callers choose the default with value_or() or keep the
// optional. Texts are refused, as in partNumber(), but without a message of their own.
template <typename V>
std::optional<double> budgetNumber(const V& j, std::string_view key, std::string_view what) {
  const std::optional<V> m = given(j, key);
  if (!m) return std::nullopt;
  if (!m->isNumber()) badBudget(fmt::format("{}: {} must be a number or null", what, key));
  return m->number();
}

template <typename V>
std::optional<std::string> budgetText(const V& j, std::string_view key, std::string_view what) {
  const std::optional<V> m = given(j, key);
  if (!m) return std::nullopt;
  if (!m->isText()) badBudget(fmt::format("{}: {} must be a text", what, key));
  return m->text();
}

template <typename V>
BudgetRowInput budgetRow(const V& j, std::size_t index) {
  // `index` counts from 0 and the message from 1, so the first row is reported as "row 1".
  const std::string what = fmt::format("row {}", index + 1);
  if (!j.isObject()) badBudget(what + " must be an object");
  onlyMembers(j, what,
              {"name", "kind", "target", "distribution", "divisor", "dof", "value", "readings",
               "short_impedance", "open_admittance", "coefficient", "delta_t"},
              badBudget);
  BudgetRowInput row;
  row.name = budgetText(j, "name", what).value_or("");
  // The name is read first so that later errors can carry it, as in "row 2 (cable)". Errors about
  // unknown members or the name itself arise earlier and give the number alone.
  const std::string label = row.name.empty() ? what : fmt::format("{} ({})", what, row.name);
  const std::string kind = budgetText(j, "kind", label).value_or("free");
  const auto k = rowKindNamed(kind);
  // `instrument` is a valid RowKind but is refused from a caller, since that row is derived from
  // the assessment. Testing `!k` first keeps the dereference valid.
  if (!k || *k == RowKind::instrument) {
    badBudget(
        fmt::format("{}: unknown kind '{}': use readings, resolution, compensation, temperature "
                    "or free",
                    label, kind));
  }
  row.kind = *k;
  // Without a target the row keeps BudgetRowInput's default, the quantity itself; the distribution
  // below likewise stays normal.
  if (const auto target = budgetText(j, "target", label)) {
    const auto t = budgetTargetNamed(*target);
    if (!t) {
      badBudget(
          fmt::format("{}: unknown target '{}': use impedance, phase or quantity", label, *target));
    }
    row.target = *t;
  }
  if (const auto distribution = budgetText(j, "distribution", label)) {
    const auto d = calcmod::distributionNamed(*distribution);
    if (!d) {
      badBudget(
          fmt::format("{}: unknown distribution '{}': use normal, rectangular, triangular or "
                      "u_shaped",
                      label, *distribution));
    }
    row.distribution = *d;
  }
  // The divisor stays optional, because its default depends on the distribution and an absent one
  // must remain distinguishable from a given 1.
  row.divisor = budgetNumber(j, "divisor", label);
  // A null dof reads as infinite, which matches the JSON form of a budget, where infinite ν is
  // written as null.
  row.dof = budgetNumber(j, "dof", label).value_or(calcmod::kInfiniteDof);
  // The numbers are read whatever the row's kind, so a wrongly typed member is an error even where
  // the kind has no use for it.
  row.value = budgetNumber(j, "value", label).value_or(0);
  row.short_impedance = budgetNumber(j, "short_impedance", label).value_or(0);
  row.open_admittance = budgetNumber(j, "open_admittance", label).value_or(0);
  row.coefficient = budgetNumber(j, "coefficient", label).value_or(0);
  row.delta_t = budgetNumber(j, "delta_t", label).value_or(0);
  if (const std::optional<V> readings = given(j, "readings")) {
    if (!readings->isArray()) badBudget(label + ": readings must be an array of numbers");
    for (std::size_t i = 0; i < readings->size(); ++i) {
      const V r = readings->at(i);
      // Null is no substitute for a number inside the array, although a null `readings` member
      // counts as absent. An empty array is accepted here and leaves the list empty.
      if (!r.isNumber()) badBudget(label + ": readings must be an array of numbers");
      row.readings.push_back(r.number());
    }
  }
  // value_or(0) above has erased the difference between a missing value and 0, so the object is
  // asked again. The other kinds may leave it out.
  if (row.kind == RowKind::free && !j.member("value")) {
    badBudget(label + ": a free row needs a value");
  }
  return row;
}

template <typename V>
BudgetDecisionInput budgetDecision(const V& j) {
  constexpr std::string_view what = "decision";
  if (!j.isObject()) badBudget("decision must be an object or null");
  onlyMembers(
      j, what,
      {"lower", "upper", "nominal", "percent", "rule", "r", "in_tolerance", "process_sigma", "pfa"},
      badBudget);
  BudgetDecisionInput d;
  const auto nominal = budgetNumber(j, "nominal", what);
  const auto percent = budgetNumber(j, "percent", what);
  const auto lower = budgetNumber(j, "lower", what);
  const auto upper = budgetNumber(j, "upper", what);
  // The tolerance comes in one of two forms. Either of nominal and percent selects this one, so
  // that half a pair, or a mix with lower or upper, is reported instead of being partly ignored.
  if (nominal || percent) {
    if (!nominal || !percent) badBudget("decision: give nominal and percent together");
    if (lower || upper) {
      badBudget("decision: give nominal and percent, or lower and upper, not both");
    }
    // The condition states what is accepted and is then negated, so NaN is refused along with
    // infinity, zero and negative values.
    if (!(std::isfinite(*percent) && *percent > 0)) {
      badBudget(fmt::format("decision: the tolerance must be above 0 % (not {})", *percent));
    }
    // The magnitude of the nominal keeps the lower limit below the upper one for negative
    // quantities such as a phase. A nominal of -50 with 10 % gives half = 5 and the limits -55 and
    // -45; without abs() they would be swapped.
    const double half = std::abs(*nominal) * *percent / kPercentOf;
    d.limits = {*nominal - half, *nominal + half};
  } else {
    if (!lower && !upper) {
      badBudget("decision: give the tolerance as nominal and percent, or limits");
    }
    // A missing side becomes infinite, which makes a one-sided tolerance: a lower limit of 10
    // alone gives 10 to +infinity.
    constexpr double kInf = std::numeric_limits<double>::infinity();
    d.limits = {lower.value_or(-kInf), upper.value_or(kInf)};
  }
  if (const auto rule = budgetText(j, "rule", what)) {
    const auto r = calcmod::decisionRuleNamed(*rule);
    if (!r) {
      badBudget(fmt::format("decision: unknown rule '{}': use simple, guard_banded or non_binary",
                            *rule));
    }
    d.rule = *r;
  }
  // The default of 1 makes the guard band w = r·U equal to the whole expanded uncertainty.
  d.r = budgetNumber(j, "r", what).value_or(1);
  // These three stay empty when absent, so that not given remains distinct from a number. Their
  // ranges are not checked here.
  d.in_tolerance = budgetNumber(j, "in_tolerance", what);
  d.process_sigma = budgetNumber(j, "process_sigma", what);
  d.pfa_target = budgetNumber(j, "pfa", what);
  return d;
}

}  // namespace reading

/// The request of `budget(settings, part, rows, options)` from its arguments. Throws
/// BudgetInputError, ComponentInputError, or CallError (arguments) for a wrong count of settings.
template <typename V>
BudgetRequest readBudgetRequest(const V& args) {
  using namespace reading;
  // All four positions must be present; a caller without options passes null as the fourth.
  // Something that is no array is reported as one argument given.
  if (!args.isArray() || args.size() != 4) {
    badBudget(fmt::format("budget takes 4 arguments (settings, part, rows, options), {} given",
                          args.isArray() ? args.size() : 1));
  }
  BudgetRequest request;
  request.settings = readPointSettings(args.at(0), "budget");
  request.part = readComponentPart(args.at(1));
  const V rows = args.at(2);
  if (!rows.isArray()) badBudget("the rows must be an array of objects");
  // Before reading them: each row is an input of every Monte Carlo trial.
  if (rows.size() > kMaxBudgetRows) {
    badBudget(fmt::format("at most {} rows ({} given)", kMaxBudgetRows, rows.size()));
  }
  // Reading stops at the first bad row, and the index is passed along for its label.
  for (std::size_t i = 0; i < rows.size(); ++i) request.rows.push_back(budgetRow(rows.at(i), i));
  const V options = args.at(3);
  // Null options keep the defaults of BudgetRequest: the part's own quantity, two-sigma coverage,
  // Monte Carlo on with an adaptive number of trials, and no decision.
  if (options.isNull()) return request;
  if (!options.isObject()) badBudget("the options must be an object or null");
  onlyMembers(options, "the options", {"quantity", "coverage", "monte_carlo", "trials", "decision"},
              badBudget);
  if (const auto q = budgetText(options, "quantity", "options")) {
    const auto quantity = budgetQuantityNamed(*q);
    if (!quantity) {
      badBudget(
          fmt::format("unknown quantity '{}': use Z, theta, Cs, Cp, Ls, Lp, ESR, Rp, D or Q", *q));
    }
    request.quantity = quantity;
  }
  request.coverage =
      budgetNumber(options, "coverage", "options").value_or(calcmod::kTwoSigmaCoverage);
  if (const std::optional<V> mc = given(options, "monte_carlo")) {
    // Numbers do not stand in for booleans, so 0 and 1 are refused.
    if (!mc->isBoolean()) badBudget("options: monte_carlo must be true or false");
    request.monte_carlo = mc->boolean();
  }
  if (const auto trials = budgetNumber(options, "trials", "options")) {
    // The range is tested before the cast below because converting a double that does not fit the
    // integer type is undefined. NaN fails the comparisons, and 2.5 fails because its floor is 2.
    // Both 0 and 10 million pass.
    if (!(*trials >= 0 && *trials <= kMaxTrials && *trials == std::floor(*trials))) {
      badBudget(fmt::format("options: trials must be a whole number from 0 (adaptive) to {}",
                            kMaxTrials));
    }
    request.trials = static_cast<std::size_t>(*trials);
  }
  if (const std::optional<V> decision = given(options, "decision")) {
    request.decision = budgetDecision(*decision);
  }
  return request;
}

// --- the advisor ------------------------------------------------------------------------------

namespace reading {

// Unlike budgetNumber(), this is for a member that must be there: null is an error and not an
// absence. Callers guard an optional member with j.member(), so an explicit null there is refused
// as well.
template <typename V>
double adviceNumber(const V& j, std::string_view key, std::string_view what) {
  const std::optional<V> m = j.member(key);
  if (!m || !m->isNumber()) badAdvice(fmt::format("{} needs a number '{}'", what, key));
  return m->number();
}

template <typename V>
std::string adviceText(const V& j, std::string_view key, std::string_view what) {
  const std::optional<V> m = j.member(key);
  if (!m || !m->isText()) badAdvice(fmt::format("{} needs a text '{}'", what, key));
  return m->text();
}

template <typename V>
AdviceTarget adviceTarget(const V& j) {
  if (!j.isObject()) badAdvice("the target must be an object");
  AdviceTarget t;
  // The kind is read before the members are checked, because it decides which are allowed:
  // "percent" belongs to accuracy and uncertainty but is refused for ratio and resolvable.
  const std::string kind = adviceText(j, "kind", "the target");
  if (kind == "accuracy") {
    onlyMembers(j, "the target", {"kind", "percent"}, badAdvice);
    t.kind = AdviceTarget::Kind::accuracy;
    t.percent = adviceNumber(j, "percent", "the target");
  } else if (kind == "resolvable") {
    onlyMembers(j, "the target", {"kind", "quantity"}, badAdvice);
    t.kind = AdviceTarget::Kind::resolvable;
    // The text is passed on without a check of its name, whereas an uncertainty target resolves
    // its quantity to a BudgetQuantity below.
    if (j.member("quantity")) t.quantity = adviceText(j, "quantity", "the target");
  } else if (kind == "ratio") {
    onlyMembers(j, "the target", {"kind", "tolerance", "ratio"}, badAdvice);
    t.kind = AdviceTarget::Kind::ratio;
    t.tolerance = adviceNumber(j, "tolerance", "the target");
    if (j.member("ratio")) t.ratio = adviceNumber(j, "ratio", "the target");
  } else if (kind == "uncertainty") {
    onlyMembers(j, "the target", {"kind", "percent", "quantity", "coverage"}, badAdvice);
    t.kind = AdviceTarget::Kind::uncertainty;
    t.percent = adviceNumber(j, "percent", "the target");
    // given() lets a null quantity count as left out, and `budget_of` then keeps its initial
    // value. The other optional members of a target are tested with member(), so null is an error
    // for them.
    if (given(j, "quantity")) {
      const std::string name = adviceText(j, "quantity", "the target");
      t.budget_of = budgetQuantityNamed(name);
      if (!t.budget_of) {
        badAdvice(
            fmt::format("'{}' is no quantity of a budget: use Z, theta, Cs, Cp, Ls, Lp, ESR, Rp, "
                        "D or Q",
                        name));
      }
    }
    if (j.member("coverage")) t.coverage = adviceNumber(j, "coverage", "the target");
  } else {
    badAdvice(
        fmt::format("unknown target '{}': use accuracy, resolvable, ratio or uncertainty", kind));
  }
  return t;
}

template <typename V>
FrequencyChoice adviceFrequency(const V& j) {
  FrequencyChoice c;
  // A null frequency and the kind "fixed" both return the default FrequencyChoice: the "fixed"
  // branch checks the members and sets nothing. A changed default kind would thus change what both
  // mean.
  if (j.isNull()) return c;
  if (!j.isObject()) badAdvice("the frequency must be an object or null");
  const std::string kind = adviceText(j, "kind", "the frequency");
  if (kind == "fixed") {
    onlyMembers(j, "the frequency", {"kind"}, badAdvice);
  } else if (kind == "band") {
    onlyMembers(j, "the frequency", {"kind", "from", "to", "count"}, badAdvice);
    c.kind = FrequencyChoice::Kind::band;
    c.from = adviceNumber(j, "from", "the band");
    c.to = adviceNumber(j, "to", "the band");
    if (const std::optional<V> n = j.member("count")) {
      // A count that is no number becomes -1, which fails the range test, so one message serves
      // for a wrong kind, a negative, a fractional and a too large count. The test also makes the
      // cast below well defined.
      const double count = n->isNumber() ? n->number() : -1;
      if (!(count >= 0 && count <= kMaxAxisCount && count == std::floor(count))) {
        badAdvice(
            fmt::format("the band's count must be a whole number from 0 to {}", kMaxAxisCount));
      }
      c.count = static_cast<std::uint32_t>(count);
    }
  } else if (kind == "preset") {
    onlyMembers(j, "the frequency", {"kind", "preset"}, badAdvice);
    c.kind = FrequencyChoice::Kind::preset;
    if (j.member("preset")) c.preset = adviceText(j, "preset", "the frequency");
  } else {
    badAdvice(fmt::format("unknown frequency kind '{}': use fixed, band or preset", kind));
  }
  return c;
}

}  // namespace reading

/// The request of `advise(settings, part, target, frequency or null, pins or null)` from its
/// arguments. Throws AdviceInputError, ComponentInputError, or CallError (arguments) for a wrong
/// count.
template <typename V>
AdviceRequest readAdviceRequest(const V& args) {
  using namespace reading;
  if (!args.isArray() || args.size() != 5) {
    // A wrong number of arguments is a CallError here, while readBudgetRequest() reports its own
    // count as a BudgetInputError.
    throw CallError(ErrorKind::arguments,
                    fmt::format("advise takes 5 arguments ({} given)",
                                args.isArray() ? args.size() : std::size_t{1}));
  }
  AdviceRequest r;
  // The arguments are read from left to right, so with several bad ones the error is about the
  // first.
  r.settings = readPointSettings(args.at(0), "advise");
  r.part = readComponentPart(args.at(1));
  r.target = adviceTarget(args.at(2));
  r.frequency = adviceFrequency(args.at(3));
  const V pins = args.at(4);
  if (!pins.isNull()) {
    if (!pins.isArray()) badAdvice("the pins must be an array of setting names, or null");
    for (std::size_t i = 0; i < pins.size(); ++i) {
      const V pin = pins.at(i);
      if (!pin.isText()) badAdvice("each pin must be a setting's name");
      // Names are kept in the order given, duplicates included, and are not matched against the
      // known settings here.
      r.pins.push_back(pin.text());
    }
  }
  return r;
}

}  // namespace app
