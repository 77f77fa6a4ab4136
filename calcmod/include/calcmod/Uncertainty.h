// SPDX-License-Identifier: MIT
// Measurement uncertainty and conformity: distributions and their divisors, the combination of
// contributions, Student's t coverage, Monte Carlo propagation, decision rules and their risks.
// Pure metrology: nothing here knows the instrument.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace calcmod {

/// Input outside what a formula of this facet accepts; the message says which and why.
class UncertaintyError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

/// Degrees of freedom of a contribution known exactly (a data-sheet limit, for one).
inline constexpr double kInfiniteDof = std::numeric_limits<double>::infinity();

/// The probability of ±2σ of a normal distribution (95.45 %): k = 2 at infinite freedom.
inline constexpr double kTwoSigmaCoverage = 0.95449973610364158;

// --- distributions ----------------------------------------------------------------------------

/// The shape of a contribution's distribution.
enum class Distribution : std::uint8_t { normal, rectangular, triangular, u_shaped };

/// The wire names "normal", "rectangular", "triangular", "u_shaped".
std::string_view toString(Distribution distribution) noexcept;
std::optional<Distribution> distributionNamed(std::string_view name) noexcept;

/// The divisor that turns a half-width into a standard uncertainty: √3 rectangular, √6
/// triangular, √2 U-shaped; 1 for normal (the value is already a standard uncertainty).
double divisor(Distribution distribution) noexcept;

// --- Type A -----------------------------------------------------------------------------------

/// Repeated readings: their mean, sample standard deviation s, the standard uncertainty of the
/// mean s/√n and ν = n − 1.
struct TypeA {
  std::size_t n = 0;
  double mean = 0;
  double s = 0;
  double u = 0;
  double dof = 0;
};

/// Throws UncertaintyError for fewer than two readings or a reading that is not finite.
TypeA typeA(std::span<const double> readings);

// --- combination ------------------------------------------------------------------------------

/// One contribution to the output: |c|·u(x) in the output's unit, with its degrees of freedom.
struct Contribution {
  double u = 0;
  double dof = kInfiniteDof;
};

/// u_c = √Σ u_i². Throws UncertaintyError for a negative or non-finite u or ν ≤ 0.
double combinedUncertainty(std::span<const Contribution> contributions);

/// ν_eff by Welch–Satterthwaite, u_c⁴ / Σ (u_i⁴ / ν_i); infinite when every ν_i is (or u_c is 0).
double effectiveDof(std::span<const Contribution> contributions);

/// The coverage factor k for coverage probability p (0 < p < 1) at ν degrees of freedom:
/// Student's t quantile, the normal one when ν is infinite. 95.45 % is read as kTwoSigmaCoverage,
/// so that k = 2 at infinite freedom. Throws UncertaintyError for p or ν outside their spans.
double coverageFactor(double p, double dof);

/// p as a coverage probability: 95.45 % (within 0.005 %) is read as kTwoSigmaCoverage. Throws
/// UncertaintyError unless 0 < p < 1.
double coverageProbability(double p);

/// The standard normal quantile at probability p (0 < p < 1).
double normalQuantile(double p);

// --- Monte Carlo ------------------------------------------------------------------------------

/// An input quantity: its estimate, standard uncertainty, distribution and ν. A normal input of
/// finite ν is drawn from the scaled and shifted t distribution (as for a Type A mean).
struct McInput {
  double mean = 0;
  double u = 0;
  Distribution distribution = Distribution::normal;
  double dof = kInfiniteDof;
};

struct McOptions {
  double coverage = kTwoSigmaCoverage;
  std::uint64_t seed = 20081;  ///< fixed: the same inputs give the same answer
  /// 0: adaptive, batches until the estimates settle to the numerical tolerance; else exactly.
  std::size_t trials = 0;
  std::size_t max_trials = 4'000'000;  ///< the adaptive run's bound
  /// The adaptive run settles each estimate to twice its deviation within this; 0: half a unit
  /// of the second significant digit of the run's own u.
  double tolerance = 0;
};

/// The output's distribution as the trials found it.
struct McResult {
  double mean = 0;
  double u = 0;     ///< standard deviation of the trials
  double low = 0;   ///< probabilistically symmetric coverage interval
  double high = 0;  ///<
  std::size_t trials = 0;
  bool converged = true;  ///< false when the adaptive run stopped at max_trials
};

/// The model maps the inputs' values (one per input, in order) to the output's.
using McModel = std::function<double(std::span<const double>)>;

/// Propagates the inputs' distributions through `model`. Throws UncertaintyError for a bad
/// input, or when the model answers a value that is not finite in too many trials.
McResult monteCarlo(std::span<const McInput> inputs, const McModel& model,
                    const McOptions& options = {});

/// The numerical tolerance of a standard uncertainty u stated to two significant digits: half a
/// unit of its last digit (u = 0.0066 gives 0.00005).
double numericalTolerance(double u);

/// Whether y ± U and the Monte Carlo interval agree: both ends within `tolerance`.
bool intervalsAgree(double y, double expanded, const McResult& mc, double tolerance);

// --- conformity -------------------------------------------------------------------------------

/// Tolerance limits of a quantity, lower < upper; either may be infinite (one-sided).
struct Limits {
  double lower = -std::numeric_limits<double>::infinity();
  double upper = std::numeric_limits<double>::infinity();
};

/// The probability that the true value lies within `limits`, for a normal distribution of the
/// true value about y with standard deviation u > 0.
double conformanceProbability(double y, double u, const Limits& limits);

/// Decision rules: simple acceptance (w = 0), binary with a guard band w = r·U, and the
/// non-binary rule (pass, conditional pass, conditional fail, fail) with w = r·U.
enum class DecisionRule : std::uint8_t { simple, guard_banded, non_binary };
enum class Decision : std::uint8_t { pass, conditional_pass, conditional_fail, fail };

/// The wire names "simple", "guard_banded", "non_binary" and "pass", "conditional_pass",
/// "conditional_fail", "fail".
std::string_view toString(DecisionRule rule) noexcept;
std::string_view toString(Decision decision) noexcept;
std::optional<DecisionRule> decisionRuleNamed(std::string_view name) noexcept;

/// The guard band of a rule: 0 for simple acceptance, r·U for the others.
double guardBand(DecisionRule rule, double expanded, double r);

/// The acceptance zone: the limits narrowed by w at each finite end (empty when lower > upper).
Limits acceptanceZone(const Limits& limits, double w);

/// The decision for a reading y with expanded uncertainty U under a rule with ratio r (ignored
/// by simple acceptance). Throws UncertaintyError for a zero-width tolerance, U < 0 or r < 0.
Decision decide(double y, double expanded, const Limits& limits, DecisionRule rule, double r = 1);

// --- global risk ------------------------------------------------------------------------------

/// What the production line makes: true values normal about `mean` with deviation `sigma`.
struct ProcessPrior {
  double mean = 0;
  double sigma = 1;
};

/// The process centred between two finite limits with the in-tolerance probability p (0 < p < 1).
ProcessPrior priorFromInTolerance(double p, const Limits& limits);

/// Probability of false accept (out of tolerance, measured inside the acceptance zone) and of
/// false reject (in tolerance, measured outside it), measurement normal with deviation u_m.
struct GlobalRisk {
  double pfa = 0;
  double pfr = 0;
};
GlobalRisk globalRisk(const ProcessPrior& prior, double u_m, const Limits& limits,
                      const Limits& acceptance);

/// The guard band w ≥ 0 (the same at each end) whose acceptance zone gives a false-accept
/// probability of `pfa` (0 < pfa < 1); 0 when simple acceptance already meets it.
double guardBandForPfa(const ProcessPrior& prior, double u_m, const Limits& limits, double pfa);

}  // namespace calcmod
