// SPDX-License-Identifier: MIT
// The uncertainty budget of a measurement point, built from its assessment.
#include "app/Budget.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "app/AnswerRecords.h"
#include "app/ArgumentReaders.h"
#include "app/JsonSurface.h"
#include "calcmod/Portable.h"

namespace app {
namespace {

using calcmod::Distribution;
using calcmod::UncertaintyError;

constexpr double kPercent = 100;
constexpr double kPpm = 1e-6;
constexpr double kRadiansPerDegree = std::numbers::pi / 180;
constexpr double kDegreesPerRadian = 180 / std::numbers::pi;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kSettleFiner = 2;

// Marked noreturn, so a switch case may end in this call without a break, as the instrument case
// of userRow does.
[[noreturn]] void bad(const std::string& why) { throw BudgetInputError(why); }

struct QuantityName {
  BudgetQuantity quantity;
  std::string_view name;
  std::string_view unit;
};
// One table serves the names, the units and the lookup by name. D and Q are ratios and have an
// empty unit.
constexpr QuantityName kQuantities[] = {
    {BudgetQuantity::Z, "Z", "\u03a9"},     {BudgetQuantity::theta, "theta", "\u00b0"},
    {BudgetQuantity::Cs, "Cs", "F"},        {BudgetQuantity::Cp, "Cp", "F"},
    {BudgetQuantity::Ls, "Ls", "H"},        {BudgetQuantity::Lp, "Lp", "H"},
    {BudgetQuantity::ESR, "ESR", "\u03a9"}, {BudgetQuantity::Rp, "Rp", "\u03a9"},
    {BudgetQuantity::D, "D", ""},           {BudgetQuantity::Q, "Q", ""},
};

constexpr std::pair<BudgetTarget, std::string_view> kTargets[] = {
    {BudgetTarget::impedance, "impedance"},
    {BudgetTarget::phase, "phase"},
    {BudgetTarget::quantity, "quantity"},
};

constexpr std::pair<RowKind, std::string_view> kKinds[] = {
    {RowKind::instrument, "instrument"},   {RowKind::readings, "readings"},
    {RowKind::resolution, "resolution"},   {RowKind::compensation, "compensation"},
    {RowKind::temperature, "temperature"}, {RowKind::free, "free"},
};

// The match is exact, including case; an unknown name gives nullopt and leaves the error to the
// caller.
template <typename E, std::size_t N>
std::optional<E> named(const std::pair<E, std::string_view> (&table)[N], std::string_view name) {
  for (const auto& [e, n] : table) {
    if (n == name) return e;
  }
  return std::nullopt;
}
template <typename E, std::size_t N>
std::string_view nameOf(const std::pair<E, std::string_view> (&table)[N], E e) {
  for (const auto& [value, n] : table) {
    if (value == e) return n;
  }
  // A value missing from the table gets the first entry's name, so a new enum value needs its own
  // entry here.
  return table[0].second;
}

// The quantity at |Z| (Ω) and θ (degrees), with its partial derivatives per ohm and per radian.
struct Evaluated {
  double y = 0;
  double d_z = 0;
  double d_theta = 0;
};

// Gives the value and both slopes in closed form. A capacitor has a negative angle, hence the
// minus signs: 100 Ω at -90 degrees and omega 1000 gives Cs = -1 / (1000 * 100 * -1) = 1e-5 F.
// Poles are not caught here; Analysis::budget tests the three numbers for being finite.
Evaluated evaluate(BudgetQuantity q, double z, double theta_deg, double omega) {
  const double t = theta_deg * kRadiansPerDegree;
  const double s = calcmod::portable::sin(t);
  const double c = calcmod::portable::cos(t);
  switch (q) {
    case BudgetQuantity::Z:
      return {z, 1, 0};
    case BudgetQuantity::theta:
      // The slope is per radian, as for the other quantities. Analysis::budget multiplies it by pi
      // / 180, which brings the sensitivity back to 1 degree per degree.
      return {theta_deg, 0, kDegreesPerRadian};
    case BudgetQuantity::Cs: {
      const double y = -1 / (omega * z * s);
      return {y, -y / z, -y * c / s};
    }
    case BudgetQuantity::Cp: {
      const double y = -s / (omega * z);
      // Written without dividing by s, so the slope stays finite at an angle of 0, where Cp itself
      // is 0.
      return {y, -y / z, -c / (omega * z)};
    }
    case BudgetQuantity::Ls: {
      const double y = z * s / omega;
      return {y, y / z, z * c / omega};
    }
    case BudgetQuantity::Lp: {
      const double y = z / (omega * s);
      return {y, y / z, -y * c / s};
    }
    case BudgetQuantity::ESR:
      return {z * c, c, -z * s};
    case BudgetQuantity::Rp:
      return {z / c, 1 / c, z * s / (c * c)};
    case BudgetQuantity::D:
      // D = cos θ / |sin θ|, Q = |sin θ| / cos θ.
      return {c / std::abs(s), 0, -std::copysign(1.0, s) / (s * s)};
    case BudgetQuantity::Q:
      return {std::abs(s) / c, 0, std::copysign(1.0, s) / (c * c)};
  }
  return {z, 1, 0};
}

// Goes by the name of the part's own quantity; a name that is not in kQuantities falls back to Z.
BudgetQuantity ownQuantityOf(const PartPoint& point) {
  const std::string_view own = ownQuantity(point);
  return budgetQuantityNamed(own).value_or(BudgetQuantity::Z);
}

// Counts from 1 over the user's rows: index 0 with the name fixture becomes "row 1 (fixture)".
std::string rowLabel(std::size_t index, const BudgetRowInput& row) {
  return row.name.empty() ? fmt::format("row {}", index + 1)
                          : fmt::format("row {} ({})", index + 1, row.name);
}

double checkedDof(double dof) {
  // The negated test turns NaN away along with 0 and negative numbers. Infinity passes and stands
  // for an uncertainty taken as exactly known.
  if (!(dof > 0)) bad(fmt::format("the degrees of freedom must be above 0 (not {})", dof));
  return dof;
}

double finiteAtLeastZero(double x, std::string_view what) {
  // Zero is accepted, so a row may contribute nothing; NaN, infinity and negative numbers are
  // refused.
  if (!(std::isfinite(x) && x >= 0)) {
    bad(fmt::format("{} must be a finite number of 0 or more (not {})", what, x));
  }
  return x;
}

// A user's row in the budget's terms; its sensitivity is set by the caller.
BudgetRow userRow(const BudgetRowInput& in, double z, double y) {
  BudgetRow row;
  row.name = in.name;
  row.kind = in.kind;
  switch (in.kind) {
    case RowKind::instrument:
      bad("the instrument's rows come from the assessment; add them as free rows instead");
    case RowKind::readings: {
      // The readings yield the standard uncertainty and its degrees of freedom directly. This case
      // returns early because no divisor applies and in.dof must not replace the computed value.
      const calcmod::TypeA a = calcmod::typeA(in.readings);
      row.type_a = true;
      row.target = BudgetTarget::quantity;
      row.distribution = Distribution::normal;
      row.value = a.u;
      row.u = a.u;
      row.dof = a.dof;
      row.type_a_readings = a;
      return row;
    }
    case RowKind::resolution: {
      if (!(std::isfinite(in.value) && in.value > 0)) {
        bad(fmt::format("the resolution (one digit) must be a number above 0 (not {})", in.value));
      }
      row.target = in.target;
      row.distribution = Distribution::rectangular;
      // A reading can be off by half a digit either way, so one digit of 0.01 gives a half-width
      // of 0.005.
      row.value = in.value / 2;
      break;
    }
    case RowKind::compensation: {
      const double zs = finiteAtLeastZero(in.short_impedance, "the short residual impedance");
      const double yo = finiteAtLeastZero(in.open_admittance, "the open residual admittance");
      row.target = BudgetTarget::impedance;
      row.distribution = Distribution::rectangular;
      // The short residual adds in series and weighs most at low impedance, the open one in
      // parallel and weighs most at high. With 0.01 Ω, 1e-8 S and 100 Ω this is (0.0001 +
      // 0.000001) * 100 = 0.0101 % of the impedance.
      row.value = (zs / z + yo * z) * kPercent;
      break;
    }
    case RowKind::temperature: {
      if (!std::isfinite(in.coefficient)) bad("the temperature coefficient is not a finite number");
      if (!std::isfinite(in.delta_t)) bad("the temperature difference is not a finite number");
      row.target = BudgetTarget::quantity;
      row.distribution = Distribution::rectangular;
      // Coefficient and temperature difference may have either sign, and the magnitude is taken as
      // the half-width. 30 ppm per degree over 5 degrees on 1e-5 F gives 1.5e-9 F.
      row.value = std::abs(in.coefficient * kPpm * in.delta_t * y);
      break;
    }
    case RowKind::free: {
      row.target = in.target;
      row.distribution = in.distribution;
      row.value = finiteAtLeastZero(in.value, "the value");
      // A divisor given by the user takes precedence over the one of the distribution: a value of
      // 0.6 with divisor 2 gives u = 0.3.
      if (in.divisor && !(std::isfinite(*in.divisor) && *in.divisor > 0)) {
        bad(fmt::format("the divisor must be a number above 0 (not {})", *in.divisor));
      }
      row.divisor = in.divisor.value_or(calcmod::divisor(in.distribution));
      row.u = row.value / row.divisor;
      row.dof = checkedDof(in.dof);
      return row;
    }
  }
  // Common end for resolution, compensation and temperature, whose value is a half-width at this
  // point.
  row.divisor = calcmod::divisor(row.distribution);
  row.u = row.value / row.divisor;
  row.dof = checkedDof(in.dof);
  return row;
}

// The data sheet's limits as rectangular distributions, with the breakdown's terms.
void instrumentRows(const Assessment& a, std::vector<BudgetRow>& rows) {
  // Requires a breakdown; Analysis::budget has refused the point before this call if there is
  // none.
  const Breakdown& b = *a.breakdown;
  // Reads the figures before rounding, so that the rounding of the displayed result does not enter
  // the budget.
  const auto figure = [&](Field f) { return b.unrounded[static_cast<std::size_t>(f)]; };
  BudgetRow z;
  z.name = "data sheet, |Z|";
  z.kind = RowKind::instrument;
  z.target = BudgetTarget::impedance;
  z.distribution = Distribution::rectangular;
  z.value = figure(Field::abs_acc);
  // The terms only show how the value came about. u is computed from the value alone, so they are
  // not counted a second time.
  z.terms = {{"basic accuracy", b.basic, "%"},
             {"Ksl", b.ksl, ""},
             {"Kms", b.kms, ""},
             {"Kcl", b.kcl, ""},
             {"Kb", b.kb, ""},
             {"Kt", b.kt, ""},
             {"Kf", b.kf, ""},
             {"impedance measurement accuracy", figure(Field::imp_acc), "%"},
             {"calibration", b.calibration_impedance, "%"}};
  BudgetRow theta;
  theta.name = "data sheet, \u03b8";
  theta.kind = RowKind::instrument;
  theta.target = BudgetTarget::phase;
  theta.distribution = Distribution::rectangular;
  theta.value = figure(Field::abs_pha);
  theta.terms = {{"phase measurement accuracy", figure(Field::pha_acc), "\u00b0"},
                 {"calibration", b.calibration_phase, "\u00b0"}};
  for (BudgetRow* row : {&z, &theta}) {
    row->divisor = calcmod::divisor(Distribution::rectangular);
    row->u = row->value / row->divisor;
    rows.push_back(std::move(*row));
  }
}

// Repeats the propagation by random draws and compares it with the linear budget, so value,
// combined, expanded and coverage must be filled in before. On an UncertaintyError it sets the
// error text and returns nothing, which leaves the linear budget usable.
std::optional<BudgetMonteCarlo> monteCarlo(const Budget& budget, double omega, std::size_t trials,
                                           std::optional<std::string>& error) {
  std::vector<calcmod::McInput> inputs;
  std::vector<BudgetTarget> targets;
  for (const BudgetRow& row : budget.rows) {
    // The inputs are centred on 0, so each draw is a deviation. inputs and targets grow together
    // because the model finds a draw's target by its index.
    inputs.push_back({0, row.u, row.distribution, row.dof});
    targets.push_back(row.target);
  }
  const double z = budget.point.impedance;
  const double theta = budget.point.phase;
  const BudgetQuantity q = budget.quantity;
  const calcmod::McModel model = [&](std::span<const double> x) {
    double dz = 0, dt = 0, dy = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
      switch (targets[i]) {
        case BudgetTarget::impedance:
          dz += x[i];
          break;
        case BudgetTarget::phase:
          dt += x[i];
          break;
        case BudgetTarget::quantity:
          dy += x[i];
          break;
      }
    }
    // Impedance deviations are percentages and phase deviations are degrees: a sum of 0.5 on 100 Ω
    // evaluates the quantity at 100.5 Ω. Deviations of the quantity itself are added afterwards,
    // already in its unit.
    return evaluate(q, z * (1 + dz / kPercent), theta + dt, omega).y + dy;
  };
  try {
    BudgetMonteCarlo out;
    out.tolerance = calcmod::numericalTolerance(budget.combined);
    // Settled finer than the comparison, so that its own scatter does not decide it.
    out.result = calcmod::monteCarlo(
        inputs, model,
        {.coverage = budget.coverage, .trials = trials, .tolerance = out.tolerance / kSettleFiner});
    out.agrees = calcmod::intervalsAgree(budget.value, budget.expanded, out.result, out.tolerance);
    if (!out.agrees) {
      // A normal row of finite ν is drawn from t, whose variance is ν/(ν − 2) times u²: the
      // deviation a linear model would show under the drawn distributions.
      double variance = 0;
      for (const BudgetRow& row : budget.rows) {
        const bool t = row.distribution == Distribution::normal && std::isfinite(row.dof);
        // With 4 degrees of freedom the factor is 4 / 2 = 2; at 2 or fewer the variance has no
        // finite value.
        const double widening = !t ? 1 : row.dof > 2 ? row.dof / (row.dof - 2) : kInf;
        // Rows without a contribution are skipped, since 0 times an infinite widening would make
        // the whole sum NaN.
        if (row.contribution > 0) variance += row.contribution * row.contribution * widening;
      }
      // If the drawn deviation matches the widened linear one, only the shape of the distribution
      // is left to explain the difference. The negated test also gives shape when both deviations
      // are infinite and their difference is NaN.
      out.disagreement = !(std::abs(out.result.u - std::sqrt(variance)) > out.tolerance)
                             ? Disagreement::shape
                             : Disagreement::nonlinear;
    }
    return out;
  } catch (const UncertaintyError& e) {
    error = e.what();
    return std::nullopt;
  }
}

// Reads value, combined and expanded from the budget, so it can run only after these are set.
BudgetDecision decideOn(const Budget& budget, const BudgetDecisionInput& in) {
  using calcmod::DecisionRule;
  BudgetDecision out;
  out.limits = in.limits;
  out.rule = in.rule;
  out.r = in.r;
  if (!(budget.combined > 0)) bad("decision: the combined uncertainty is 0, so nothing to weigh");
  out.conformance = calcmod::conformanceProbability(budget.value, budget.combined, in.limits);
  // Every rule is worked out, not just the requested one. The order must follow the enum's values,
  // because the requested outcome is picked further down by using the rule as an index.
  for (const DecisionRule rule :
       {DecisionRule::simple, DecisionRule::guard_banded, DecisionRule::non_binary}) {
    RuleOutcome o;
    o.rule = rule;
    o.guard_band = calcmod::guardBand(rule, budget.expanded, in.r);
    o.acceptance = calcmod::acceptanceZone(in.limits, o.guard_band);
    o.decision = calcmod::decide(budget.value, budget.expanded, in.limits, rule, in.r);
    out.outcomes.push_back(o);
  }
  if (in.in_tolerance && in.process_sigma) {
    bad("decision: give the process as an in-tolerance probability or a deviation, not both");
  }
  if (in.in_tolerance) {
    out.prior = calcmod::priorFromInTolerance(*in.in_tolerance, in.limits);
  } else if (in.process_sigma) {
    // The centre is the mean of the two limits, 10 for limits of 9 and 11; with an infinite limit
    // there would be no usable centre.
    if (!(std::isfinite(in.limits.lower) && std::isfinite(in.limits.upper))) {
      bad("decision: a process deviation needs two finite limits (the process is centred)");
    }
    out.prior = calcmod::ProcessPrior{(in.limits.lower + in.limits.upper) / 2, *in.process_sigma};
  }
  // The global risk needs to know how the process spreads. Without a prior the conformance
  // probability and the three outcomes still stand, but a false-accept target is refused.
  if (out.prior) {
    const RuleOutcome& chosen = out.outcomes[static_cast<std::size_t>(in.rule)];
    out.risk = calcmod::globalRisk(*out.prior, budget.combined, in.limits, chosen.acceptance);
    // The guard band that meets the target is found first, then the risk is computed again with
    // the narrower zone it leaves, next to the risk of the chosen rule.
    if (in.pfa_target) {
      out.pfa_target = in.pfa_target;
      out.pfa_guard_band =
          calcmod::guardBandForPfa(*out.prior, budget.combined, in.limits, *in.pfa_target);
      out.pfa_guard_band_risk =
          calcmod::globalRisk(*out.prior, budget.combined, in.limits,
                              calcmod::acceptanceZone(in.limits, *out.pfa_guard_band));
    }
  } else if (in.pfa_target) {
    bad("decision: a false-accept target needs the process (in-tolerance probability or "
        "deviation)");
  }
  return out;
}

}  // namespace

std::string_view toString(BudgetQuantity quantity) noexcept {
  for (const QuantityName& q : kQuantities) {
    if (q.quantity == quantity) return q.name;
  }
  return "Z";
}

std::optional<BudgetQuantity> budgetQuantityNamed(std::string_view name) noexcept {
  for (const QuantityName& q : kQuantities) {
    if (q.name == name) return q.quantity;
  }
  return std::nullopt;
}

std::string_view unitOf(BudgetQuantity quantity) noexcept {
  for (const QuantityName& q : kQuantities) {
    if (q.quantity == quantity) return q.unit;
  }
  return "";
}

std::string_view toString(Disagreement disagreement) noexcept {
  switch (disagreement) {
    case Disagreement::none:
      return "none";
    case Disagreement::shape:
      return "shape";
    case Disagreement::nonlinear:
      return "nonlinear";
  }
  return "none";
}

std::string_view toString(BudgetTarget target) noexcept { return nameOf(kTargets, target); }
std::optional<BudgetTarget> budgetTargetNamed(std::string_view name) noexcept {
  return named(kTargets, name);
}
std::string_view toString(RowKind kind) noexcept { return nameOf(kKinds, kind); }
std::optional<RowKind> rowKindNamed(std::string_view name) noexcept { return named(kKinds, name); }

// The steps build on each other: part, assessment, value and slopes, rows, combined uncertainty,
// degrees of freedom, coverage factor, expanded uncertainty. Decision and Monte Carlo come last
// because they read the finished budget.
Budget Analysis::budget(const BudgetRequest& request) const {
  Budget out;
  out.point = partPoint(request.part, request.settings.freq);
  out.frequency = request.settings.freq;
  out.quantity = request.quantity.value_or(ownQuantityOf(out.point));
  Settings at = request.settings;
  // The part determines the impedance, so an imp given in the request's settings has no effect.
  at.imp = out.point.impedance;
  out.assessment = assessment(at);
  if (!out.assessment.result.defined || !out.assessment.breakdown) {
    std::string why = "there is no accuracy statement at these settings";
    if (!out.assessment.reasons.empty()) why += ": " + out.assessment.reasons.front();
    bad(why);
  }
  const double omega = 2 * std::numbers::pi * out.frequency;
  const double z = out.point.impedance;
  const Evaluated e = evaluate(out.quantity, z, out.point.phase, omega);
  // Must come before the rows are read, because a temperature row scales with e.y and the
  // sensitivities use both slopes.
  if (!std::isfinite(e.y) || !std::isfinite(e.d_z) || !std::isfinite(e.d_theta)) {
    bad(fmt::format("the part has no finite {} at this point (a pole lies at its phase)",
                    toString(out.quantity)));
  }
  out.value = e.y;

  // Only the user's rows count towards the limit; the two instrument rows are added on top.
  if (request.rows.size() > kMaxBudgetRows) {
    bad(fmt::format("at most {} rows ({} given)", kMaxBudgetRows, request.rows.size()));
  }
  instrumentRows(out.assessment, out.rows);
  for (std::size_t i = 0; i < request.rows.size(); ++i) {
    // An invalid_argument from a row is raised again with the row's label in front, so the message
    // says which row to correct.
    try {
      out.rows.push_back(userRow(request.rows[i], z, e.y));
    } catch (const std::invalid_argument& error) {
      bad(fmt::format("{}: {}", rowLabel(i, request.rows[i]), error.what()));
    }
  }
  std::vector<calcmod::Contribution> contributions;
  for (BudgetRow& row : out.rows) {
    switch (row.target) {
      case BudgetTarget::impedance:
        // Turns ohms into percent of the impedance: at 100 Ω the quantity Z changes by 1 Ω per
        // percent, so u = 0.5 % contributes 0.5 Ω.
        row.sensitivity = e.d_z * z / kPercent;
        break;
      case BudgetTarget::phase:
        row.sensitivity = e.d_theta * kRadiansPerDegree;
        break;
      case BudgetTarget::quantity:
        row.sensitivity = 1;
        break;
    }
    // A slope may be negative, as for Cs against the impedance; its sign has no bearing on the
    // size of the contribution.
    row.contribution = std::abs(row.sensitivity) * row.u;
    contributions.push_back({row.contribution, row.dof});
  }
  out.combined = calcmod::combinedUncertainty(contributions);
  // Needs a second pass, as the combined uncertainty must be known first. A contribution of 3 in a
  // combined 5 has a share of 100 * 0.6 * 0.6 = 36 %. With a combined 0 the shares are 0 and the
  // division is avoided.
  for (BudgetRow& row : out.rows) {
    row.share = out.combined > 0 ? kPercent * (row.contribution / out.combined) *
                                       (row.contribution / out.combined)
                                 : 0;
  }
  out.dof = calcmod::effectiveDof(contributions);
  try {
    out.k = calcmod::coverageFactor(request.coverage, out.dof);
  } catch (const UncertaintyError& error) {
    bad(fmt::format("coverage: {}", error.what()));
  }
  out.coverage = calcmod::coverageProbability(request.coverage);
  out.expanded = out.k * out.combined;
  if (request.decision) {
    try {
      out.decision = decideOn(out, *request.decision);
    } catch (const UncertaintyError& error) {
      bad(fmt::format("decision: {}", error.what()));
    }
  }
  // A failed simulation is reported through monte_carlo_error and does not throw, unlike a failed
  // coverage or decision.
  if (request.monte_carlo)
    out.monte_carlo = monteCarlo(out, omega, request.trials, out.monte_carlo_error);
  return out;
}

BudgetRequest readBudgetRequest(const Json& args) { return readBudgetRequest(JsonView(args)); }

// Input errors of the budget and of the part both become argument errors of the call; the prefix
// tells them apart. Other exceptions pass through unchanged.
Json callBudget(const Analysis& analysis, const Json& args) {
  requireArray("budget", args);
  try {
    return toJson(analysis.budget(readBudgetRequest(args)));
  } catch (const BudgetInputError& e) {
    throw CallError(ErrorKind::arguments, fmt::format("budget: {}", e.what()));
  } catch (const ComponentInputError& e) {
    throw CallError(ErrorKind::arguments, fmt::format("budget: part: {}", e.what()));
  }
}

Json toJson(const Budget& b) {
  JsonRecords records;
  return budgetRecord(records, b);
}

}  // namespace app
