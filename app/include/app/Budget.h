// SPDX-License-Identifier: MIT
// The uncertainty budget of one measurement point: the instrument's data-sheet limits and the
// user's contributions, combined for |Z|, θ or a derived quantity, and a decision against a
// tolerance with its risks.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/Analysis.h"
#include "app/Component.h"
#include "app/JsonWriter.h"
#include "calcmod/Uncertainty.h"

namespace app {

/// The quantity a budget is for. Values in base units: Ω, degrees, F, H; D and Q without unit.
enum class BudgetQuantity : std::uint8_t { Z, theta, Cs, Cp, Ls, Lp, ESR, Rp, D, Q };

/// The wire names "Z", "theta", "Cs", "Cp", "Ls", "Lp", "ESR", "Rp", "D", "Q".
std::string_view toString(BudgetQuantity quantity) noexcept;
std::optional<BudgetQuantity> budgetQuantityNamed(std::string_view name) noexcept;
/// "Ω", "°", "F", "H" or "" (D and Q).
std::string_view unitOf(BudgetQuantity quantity) noexcept;

/// What a contribution acts on: |Z| (its numbers in % of |Z|), θ (in degrees) or the budget's
/// quantity itself (in its unit).
enum class BudgetTarget : std::uint8_t { impedance, phase, quantity };
std::string_view toString(BudgetTarget target) noexcept;
std::optional<BudgetTarget> budgetTargetNamed(std::string_view name) noexcept;

/// The sources of a contribution.
enum class RowKind : std::uint8_t {
  instrument,    ///< the data sheet's limit (from the assessment; not given by the user)
  readings,      ///< repeated readings of the quantity: Type A
  resolution,    ///< one digit of the display: half of it, rectangular
  compensation,  ///< open/short residuals: Zs/|Z| + Yo·|Z|, rectangular, on |Z|
  temperature,   ///< the part's coefficient times the temperature difference, rectangular
  free,          ///< a value with its distribution, divisor and ν
};
std::string_view toString(RowKind kind) noexcept;
std::optional<RowKind> rowKindNamed(std::string_view name) noexcept;

/// A contribution the user adds. Only the members of its kind are read.
struct BudgetRowInput {
  std::string name;
  RowKind kind = RowKind::free;
  /// free rows: what the value acts on; resolution: that of the digit.
  BudgetTarget target = BudgetTarget::quantity;
  calcmod::Distribution distribution = calcmod::Distribution::normal;
  std::optional<double> divisor;  ///< free rows; default the distribution's (1 for normal)
  double dof = calcmod::kInfiniteDof;
  double value = 0;  ///< free: half-width, or for normal U with `divisor` k; resolution: a digit
  std::vector<double> readings;  ///< readings, in the quantity's unit
  double short_impedance = 0;    ///< compensation: residual impedance, Ω
  double open_admittance = 0;    ///< compensation: residual admittance, S
  double coefficient = 0;        ///< temperature: ppm of the quantity per kelvin
  double delta_t = 0;            ///< temperature: kelvin
};

/// A tolerance on the budget's quantity and the rule to decide by.
struct BudgetDecisionInput {
  calcmod::Limits limits;  ///< in the quantity's unit
  calcmod::DecisionRule rule = calcmod::DecisionRule::simple;
  double r = 1;  ///< guard band w = r·U for the guard-banded and non-binary rules
  /// The production line's prior, for the global risks: one of these two, or neither.
  std::optional<double> in_tolerance;   ///< probability, 0 < p < 1
  std::optional<double> process_sigma;  ///< in the quantity's unit, about the limits' middle
  std::optional<double> pfa_target;     ///< the false-accept risk a guard band should meet
};

/// Most user rows a budget takes: each is an input of every Monte Carlo trial.
inline constexpr std::size_t kMaxBudgetRows = 64;

struct BudgetRequest {
  Settings settings;  ///< `imp` is replaced by the part's |Z|
  ComponentPart part;
  std::optional<BudgetQuantity> quantity;  ///< default: the part's own (Cs, Cp, Ls, Lp or Z)
  std::vector<BudgetRowInput> rows;
  double coverage = calcmod::kTwoSigmaCoverage;
  bool monte_carlo = true;
  std::size_t trials = 0;  ///< Monte Carlo trials; 0: adaptive
  std::optional<BudgetDecisionInput> decision;
};

/// A term of the data sheet's limit, as the breakdown gives it.
struct BudgetTerm {
  std::string name;
  double value = 0;
  std::string unit;  ///< "%", "°" or "" (a factor)
};

/// A row of the budget.
struct BudgetRow {
  std::string name;
  RowKind kind = RowKind::free;
  bool type_a = false;
  BudgetTarget target = BudgetTarget::quantity;
  calcmod::Distribution distribution = calcmod::Distribution::normal;
  double value = 0;  ///< as entered or derived: half-width (or U), in the target's unit
  double divisor = 1;
  double u = 0;             ///< standard uncertainty, in the target's unit
  double sensitivity = 0;   ///< c: the quantity's unit per unit of the target
  double contribution = 0;  ///< |c|·u, in the quantity's unit
  double dof = calcmod::kInfiniteDof;
  double share = 0;               ///< percent of u_c²
  std::vector<BudgetTerm> terms;  ///< the instrument's rows: the breakdown's terms
  std::optional<calcmod::TypeA> type_a_readings;
};

/// Why the Monte Carlo interval differs from y ± U.
enum class Disagreement : std::uint8_t {
  none,
  /// the inputs' shapes, not the model: a rectangular row leads, or few readings (their t
  /// distribution is wider than u)
  shape,
  nonlinear,  ///< another u: the quantity is far from linear within the uncertainty
};
/// The wire names "none", "shape", "nonlinear".
std::string_view toString(Disagreement disagreement) noexcept;

struct BudgetMonteCarlo {
  calcmod::McResult result;
  double tolerance = 0;  ///< numerical tolerance of u_c: ends closer than this agree
  bool agrees = false;
  Disagreement disagreement = Disagreement::none;
};

struct RuleOutcome {
  calcmod::DecisionRule rule = calcmod::DecisionRule::simple;
  double guard_band = 0;
  calcmod::Limits acceptance;
  calcmod::Decision decision = calcmod::Decision::fail;
};

struct BudgetDecision {
  calcmod::Limits limits;
  calcmod::DecisionRule rule = calcmod::DecisionRule::simple;
  double r = 1;
  double conformance = 0;             ///< probability that the part is within the limits
  std::vector<RuleOutcome> outcomes;  ///< each rule's decision; the chosen one is `rule`
  std::optional<calcmod::ProcessPrior> prior;
  std::optional<calcmod::GlobalRisk> risk;  ///< for the chosen rule's acceptance zone
  std::optional<double> pfa_target;
  std::optional<double> pfa_guard_band;  ///< the guard band meeting it
  std::optional<calcmod::GlobalRisk> pfa_guard_band_risk;
};

struct Budget {
  PartPoint point;
  double frequency = 0;
  BudgetQuantity quantity = BudgetQuantity::Z;
  double value = 0;  ///< y, in the quantity's unit
  Assessment assessment;
  std::vector<BudgetRow> rows;
  double combined = 0;  ///< u_c
  double dof = calcmod::kInfiniteDof;
  double coverage = calcmod::kTwoSigmaCoverage;
  double k = 2;
  double expanded = 0;  ///< U = k·u_c
  std::optional<BudgetMonteCarlo> monte_carlo;
  std::optional<std::string> monte_carlo_error;  ///< why there is no Monte Carlo answer
  std::optional<BudgetDecision> decision;
};

/// Bad input to a budget: the row or member and the cause, for an `arguments` error.
class BudgetInputError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

/// The request of `budget(settings, part, rows, options)` from its JSON arguments. Throws
/// BudgetInputError or ComponentInputError.
BudgetRequest readBudgetRequest(const Json& args);

/// The JSON form of a budget. Infinite ν is written as null.
Json toJson(const Budget& budget);

}  // namespace app
