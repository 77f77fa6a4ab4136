// SPDX-License-Identifier: MIT
#include "calcmod/Uncertainty.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <boost/math/quadrature/gauss_kronrod.hpp>
#include <boost/math/tools/roots.hpp>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>

#include "calcmod/Portable.h"

namespace calcmod {
namespace {

// Evaluates measurement uncertainty and the accept/reject decisions that rest on it. Readings or
// stated contributions become standard uncertainties, which combine by root sum of squares into an
// effective number of degrees of freedom and a coverage factor. A seeded Monte Carlo run reaches
// mean, deviation and interval by sampling the model instead, so that intervalsAgree can compare
// both results. The conformity part shrinks tolerance limits by a guard band before judging a
// reading, and the risk part integrates over a normal process to weigh false accepts against false
// rejects. Invalid input is thrown as UncertaintyError, and no state outlives a call.
constexpr double kInf = std::numeric_limits<double>::infinity();

[[noreturn]] void bad(const std::string& why) { throw UncertaintyError(why); }

// "95.45 %" as people write it means ±2σ; four digits cannot tell the two apart.
constexpr double kTwoSigmaWritten = 0.9545;
constexpr double kTwoSigmaWrittenSpan = 5e-5;

}  // namespace

// The condition is written as a negation so that NaN, which fails both comparisons, is rejected
// too. Values strictly between about 0.95445 and 0.95455 are replaced by the exact two-sigma
// probability; 0.95 passes through unchanged.
double coverageProbability(double p) {
  if (!(p > 0 && p < 1)) {
    bad(fmt::format("the coverage probability must lie between 0 and 1 (not {})", p));
  }
  return std::abs(p - kTwoSigmaWritten) < kTwoSigmaWrittenSpan ? kTwoSigmaCoverage : p;
}

namespace {

// Standard normal distribution function. Going through erfc keeps the digits of a tiny lower tail,
// where 1 + erf would cancel to zero: phi(-10) still comes out near 7.6e-24.
double phi(double z) { return 0.5 * std::erfc(-z / std::numbers::sqrt2); }

// An uncertainty of zero is allowed, and so are infinite degrees of freedom, which mark a
// perfectly known uncertainty. NaN fails both checks.
void checkContribution(const Contribution& c) {
  if (!(std::isfinite(c.u) && c.u >= 0)) {
    bad(fmt::format("an uncertainty must be a finite number of 0 or more (not {})", c.u));
  }
  if (!(c.dof > 0)) bad(fmt::format("the degrees of freedom must be above 0 (not {})", c.dof));
}

}  // namespace

std::string_view toString(Distribution d) noexcept {
  switch (d) {
    case Distribution::normal:
      return "normal";
    case Distribution::rectangular:
      return "rectangular";
    case Distribution::triangular:
      return "triangular";
    case Distribution::u_shaped:
      return "u_shaped";
  }
  return "normal";
}

// Compares against toString, so the spellings live in one place. The match is exact and
// case-sensitive, and a new enumerator must be added to this list as well or its name will not be
// found.
std::optional<Distribution> distributionNamed(std::string_view name) noexcept {
  for (const Distribution d : {Distribution::normal, Distribution::rectangular,
                               Distribution::triangular, Distribution::u_shaped}) {
    if (toString(d) == name) return d;
  }
  return std::nullopt;
}

double divisor(Distribution d) noexcept {
  switch (d) {
    case Distribution::normal:
      return 1;
    case Distribution::rectangular:
      return std::numbers::sqrt3;
    case Distribution::triangular:
      return std::numbers::sqrt2 * std::numbers::sqrt3;
    case Distribution::u_shaped:
      return std::numbers::sqrt2;
  }
  return 1;
}

// Readings 1, 2, 3 give mean 2, squares 2, s = √(2/2) = 1, u = 1/√3 ≈ 0.577 and 2 degrees of
// freedom. Here s describes a single reading and u the mean of them all.
TypeA typeA(std::span<const double> readings) {
  // With one reading n - 1 would be zero and the deviation undefined.
  if (readings.size() < 2) {
    bad(fmt::format("a Type A evaluation needs at least two readings ({} given)", readings.size()));
  }
  double sum = 0;
  for (const double r : readings) {
    if (!std::isfinite(r)) bad("a reading is not a finite number");
    sum += r;
  }
  TypeA out;
  out.n = readings.size();
  const double n = static_cast<double>(out.n);
  out.mean = sum / n;
  double squares = 0;
  // A second pass around the finished mean avoids subtracting two large, nearly equal sums when
  // the readings share a big offset.
  for (const double r : readings) squares += (r - out.mean) * (r - out.mean);
  out.s = std::sqrt(squares / (n - 1));
  out.u = out.s / std::sqrt(n);
  out.dof = n - 1;
  return out;
}

// Adds the contributions as uncorrelated: 3 and 4 combine to 5. An empty span gives 0.
double combinedUncertainty(std::span<const Contribution> contributions) {
  double variance = 0;
  for (const Contribution& c : contributions) {
    checkContribution(c);
    variance += c.u * c.u;
  }
  return std::sqrt(variance);
}

// Welch–Satterthwaite formula. For u = 3 with 4 degrees of freedom and u = 4 with infinitely many,
// u_c is 5, the first share is 0.36, and 1 / (0.36² / 4) ≈ 30.9. The result is not rounded to a
// whole number.
double effectiveDof(std::span<const Contribution> contributions) {
  const double uc = combinedUncertainty(contributions);
  // Without any uncertainty the shares below would be 0/0.
  if (uc == 0) return kInf;
  double denominator = 0;
  for (const Contribution& c : contributions) {
    if (std::isinf(c.dof)) continue;
    // Ratios to u_c keep the fourth powers of tiny or huge uncertainties within range.
    const double share = (c.u / uc) * (c.u / uc);
    denominator += share * share / c.dof;
  }
  // The sum stays zero when the contributions that have any uncertainty all have infinite degrees
  // of freedom.
  return denominator == 0 ? kInf : 1 / denominator;
}

// The end points are excluded because the quantile is infinite there.
double normalQuantile(double p) {
  if (!(p > 0 && p < 1)) bad(fmt::format("a probability must lie between 0 and 1 (not {})", p));
  return boost::math::quantile(boost::math::normal_distribution<double>(), p);
}

// The interval is two-sided, so half of what p leaves out goes to each tail: p = 0.95 asks for the
// 0.975 quantile, 1.96 for infinite degrees of freedom and about 2.23 for 10.
double coverageFactor(double p, double dof) {
  p = coverageProbability(p);
  if (!(dof > 0)) bad(fmt::format("the degrees of freedom must be above 0 (not {})", dof));
  const double upper = 1 - (1 - p) / 2;
  if (std::isinf(dof)) return normalQuantile(upper);
  return boost::math::quantile(boost::math::students_t_distribution<double>(dof), upper);
}

// --- Monte Carlo ------------------------------------------------------------------------------

namespace {

// Smallest batch: enough trials that each tail of the interval holds about 50 of them.
constexpr double kTailTrials = 100;
constexpr std::size_t kMinBatch = 10'000;
// Batches before the run may stop: the spread of fewer estimates says little about itself.
constexpr std::size_t kMinBatches = 10;
// Significant digits to which the adaptive run settles u.
constexpr int kSignificantDigits = 2;

// Uniform on [0, 1) from the top 53 bits: the standard library's generate_canonical took a
// fifth of a run.
constexpr double kTwoToMinus53 = 0x1.0p-53;
// 64 - 53: what remains fits a double's significand exactly, so the conversion cannot round up and
// the largest result is 1 - 2⁻⁵³, never 1.
constexpr unsigned kDiscardedBits = 11;
double uniform01(std::mt19937_64& rng) {
  return static_cast<double>(rng() >> kDiscardedBits) * kTwoToMinus53;
}

// Checks the inputs once at construction, then draws one independent value per input on each call.
// The spare deviate and the gamma distributions carry state from draw to draw, so repeating a
// seeded run takes a fresh Sampler as well as a fresh generator, with the inputs in the same
// order.
class Sampler {
 public:
  explicit Sampler(std::span<const McInput> inputs) : inputs_(inputs.begin(), inputs.end()) {
    for (std::size_t i = 0; i < inputs_.size(); ++i) {
      const McInput& in = inputs_[i];
      if (!std::isfinite(in.mean)) bad(fmt::format("input {}: the estimate is not finite", i + 1));
      if (!(std::isfinite(in.u) && in.u >= 0)) {
        bad(fmt::format("input {}: the uncertainty must be a finite number of 0 or more", i + 1));
      }
      if (!(in.dof > 0))
        bad(fmt::format("input {}: the degrees of freedom must be above 0", i + 1));
      // The inputs carry standard uncertainties while the bounded shapes are drawn from their
      // half-width: u = 1 for a rectangular input means ±1.732.
      half_widths_.push_back(in.u * divisor(in.distribution));
      // t = Z / √(χ²/ν), χ² with ν degrees of freedom being Γ(ν/2, 2).
      const bool t = in.distribution == Distribution::normal && std::isfinite(in.dof);
      // Inputs that need no χ² still get an entry, with a dummy shape of 1, so that the index
      // matches inputs_; draw never samples those.
      chi2_.emplace_back(t ? in.dof / 2 : 1.0, 2.0);
    }
  }

  // x must have room for one value per input; monteCarlo sizes it so.
  void draw(std::mt19937_64& rng, std::span<double> x) {
    for (std::size_t i = 0; i < inputs_.size(); ++i) {
      const McInput& in = inputs_[i];
      const double a = half_widths_[i];
      double v = 0;
      switch (in.distribution) {
        case Distribution::normal:
          v = in.u * normal(rng);
          // Dividing by √(χ²/ν) turns the normal deviate into Student's t. As u is the scale of
          // that t, the drawn values spread wider than u: by √(10/8) ≈ 1.12 for 10 degrees of
          // freedom.
          if (std::isfinite(in.dof)) v /= std::sqrt(chi2_[i](rng) / in.dof);
          break;
        case Distribution::rectangular:
          v = a * (2 * uniform01(rng) - 1);
          break;
        case Distribution::triangular:
          // The sum of two uniform numbers has a triangular density on 0 to 2, centred here by
          // subtracting 1.
          v = a * (uniform01(rng) + uniform01(rng) - 1);
          break;
        case Distribution::u_shaped:
          // The sine of a uniformly distributed phase piles up near ±a, which gives the U shape
          // with deviation a/√2.
          v = a * portable::sin(2 * std::numbers::pi * uniform01(rng));
          break;
      }
      x[i] = in.mean + v;
    }
  }

 private:
  // Marsaglia's polar method: two deviates a round, the second kept for the next call.
  double normal(std::mt19937_64& rng) {
    if (spare_) {
      const double out = *spare_;
      spare_.reset();
      return out;
    }
    double u = 0, v = 0, s = 0;
    // Points outside the unit circle are drawn again, about 21 % of them, to keep the direction
    // uniform. The centre is refused because log(0)/0 has no finite value.
    do {
      u = 2 * uniform01(rng) - 1;
      v = 2 * uniform01(rng) - 1;
      s = u * u + v * v;
    } while (s >= 1 || s == 0);
    const double m = std::sqrt(-2 * std::log(s) / s);
    // The spare is a standard deviate, not yet scaled, so the next normal input may use it
    // whatever its own uncertainty is.
    spare_ = v * m;
    return u * m;
  }

  std::vector<McInput> inputs_;
  std::vector<double> half_widths_;
  std::vector<std::gamma_distribution<double>> chi2_;
  std::optional<double> spare_;
};

// low and high are values that were actually drawn, taken by rank and not interpolated.
struct Summary {
  double mean = 0;
  double u = 0;
  double low = 0;
  double high = 0;
};

// Mean, deviation and the symmetric interval of `values` (reordered).
Summary summarise(std::span<double> values, double p) {
  Summary s;
  const double m = static_cast<double>(values.size());
  double sum = 0;
  for (const double v : values) sum += v;
  s.mean = sum / m;
  double squares = 0;
  for (const double v : values) squares += (v - s.mean) * (v - s.mean);
  // Needs at least two values; monteCarlo ensures this in both of its modes.
  s.u = std::sqrt(squares / (m - 1));
  // Ranks run from 0 to m - 1 and are rounded outwards, leaving equally many values on each side.
  // For m = 10000 and p = 0.95 the tail is 249.975, so lo = 249 and hi = 9750, with 249 values
  // beyond either end.
  const double tail = (1 - p) / 2 * (m - 1);
  const auto lo = static_cast<std::ptrdiff_t>(std::floor(tail));
  const auto hi = static_cast<std::ptrdiff_t>(std::ceil(m - 1 - tail));
  std::nth_element(values.begin(), values.begin() + lo, values.end());
  s.low = values[static_cast<std::size_t>(lo)];
  // The first selection left nothing smaller behind position lo, so the search for hi can start
  // there. This relies on hi not being below lo, which holds as the tail is less than half the
  // range.
  std::nth_element(values.begin() + lo, values.begin() + hi, values.end());
  s.high = values[static_cast<std::size_t>(hi)];
  return s;
}

// Deviation of the average of the batches' values.
double deviationOfAverage(std::span<const double> batch_values) {
  const double h = static_cast<double>(batch_values.size());
  double sum = 0;
  for (const double v : batch_values) sum += v;
  const double mean = sum / h;
  double squares = 0;
  for (const double v : batch_values) squares += (v - mean) * (v - mean);
  // The variance of the batch values divided once more by their number h. It needs at least two
  // batches; monteCarlo asks only after kMinBatches.
  return std::sqrt(squares / (h * (h - 1)));
}

}  // namespace

// Half a unit in the last of the kSignificantDigits digits: u = 0.0123 has the exponent -2 - 1 =
// -3, hence 0.0005. Zero is returned for a u of zero, which monteCarlo reads as a model without
// spread.
double numericalTolerance(double u) {
  if (!(std::isfinite(u) && u > 0)) return 0;
  const double exponent = std::floor(std::log10(u)) - (kSignificantDigits - 1);
  return 0.5 * std::pow(10.0, exponent);
}

// A nonzero trials runs exactly that many and skips the convergence test. Otherwise batches are
// added until mean, u and both interval ends have settled, or until the next batch would exceed
// the limit.
McResult monteCarlo(std::span<const McInput> inputs, const McModel& model,
                    const McOptions& options) {
  const double p = coverageProbability(options.coverage);
  Sampler sampler(inputs);
  std::mt19937_64 rng(options.seed);
  std::vector<double> x(inputs.size());
  std::vector<double> values;
  const auto run = [&](std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      sampler.draw(rng, x);
      const double y = model(x);
      // One such value ends the whole run, since dropping it would quietly distort the
      // distribution.
      if (!std::isfinite(y)) {
        bad("the quantity has no finite value at some of the drawn inputs (a pole or zero lies "
            "within the uncertainty)");
      }
      values.push_back(y);
    }
  };
  McResult out;
  if (options.trials != 0) {
    if (options.trials < 2) bad("a Monte Carlo run needs at least two trials");
    values.reserve(options.trials);
    run(options.trials);
  } else {
    // High coverage needs larger batches to fill its tails: p = 0.95 asks for about 2000 trials
    // and gets the floor of 10000, while p = 0.999 asks for about 100000.
    const auto batch = std::max(kMinBatch, static_cast<std::size_t>(kTailTrials / (1 - p)));
    std::array<std::vector<double>, 4> per_batch;  // mean, u, low, high of each batch
    std::vector<double> scratch;
    out.converged = false;
    // At least two batches run even when max_trials is smaller. Convergence takes kMinBatches of
    // them, so with batches of 10000 a limit of 50000 ends after five with converged still false.
    while (values.size() + batch <= std::max(options.max_trials, 2 * batch)) {
      const std::size_t from = values.size();
      run(batch);
      // summarise reorders what it is given, so it works on a copy whose storage is reused from
      // batch to batch.
      scratch.assign(values.begin() + static_cast<std::ptrdiff_t>(from), values.end());
      const Summary s = summarise(scratch, p);
      per_batch[0].push_back(s.mean);
      per_batch[1].push_back(s.u);
      per_batch[2].push_back(s.low);
      per_batch[3].push_back(s.high);
      if (per_batch[0].size() < kMinBatches) continue;
      // Without a positive tolerance from the caller, it follows from the u of the latest batch.
      const double tolerance = options.tolerance > 0 ? options.tolerance : numericalTolerance(s.u);
      const bool settled = std::all_of(per_batch.begin(), per_batch.end(), [&](const auto& v) {
        return 2 * deviationOfAverage(v) <= tolerance;
      });
      // A model without spread settles at once.
      if (settled || tolerance == 0) {
        out.converged = true;
        break;
      }
    }
  }
  // The reported figures come from all trials together, not from averaging the batches. The values
  // are reordered here, and only their number is used afterwards.
  const Summary s = summarise(values, p);
  out.mean = s.mean;
  out.u = s.u;
  out.low = s.low;
  out.high = s.high;
  out.trials = values.size();
  return out;
}

bool intervalsAgree(double y, double expanded, const McResult& mc, double tolerance) {
  return std::abs(y - expanded - mc.low) <= tolerance &&
         std::abs(y + expanded - mc.high) <= tolerance;
}

// --- conformity -------------------------------------------------------------------------------

namespace {

// One infinite limit makes a one-sided tolerance and is accepted. NaN is sorted out first because
// the later comparisons could not tell it from limits in the wrong order.
void checkLimits(const Limits& limits) {
  if (std::isnan(limits.lower) || std::isnan(limits.upper))
    bad("a tolerance limit is not a number");
  if (std::isinf(limits.lower) && std::isinf(limits.upper)) {
    bad("the tolerance needs at least one finite limit");
  }
  if (!(limits.lower < limits.upper)) {
    bad(limits.lower == limits.upper
            ? std::string("the tolerance is of zero width")
            : fmt::format("the lower limit {} lies above the upper limit {}", limits.lower,
                          limits.upper));
  }
}

// Both limits belong to the zone. An infinite limit is met by every finite y.
bool within(double y, const Limits& l) { return y >= l.lower && y <= l.upper; }

}  // namespace

// For limits 9 and 11, y = 10 and u = 0.5, each tail is phi(-2) ≈ 0.0228 and the result is about
// 0.954. An infinite limit contributes a tail of zero.
double conformanceProbability(double y, double u, const Limits& limits) {
  checkLimits(limits);
  if (!std::isfinite(y)) bad("the estimate is not a finite number");
  if (!(std::isfinite(u) && u > 0)) bad("the standard uncertainty must be above 0 and finite");
  // The far tail of each side, so that a probability near 1 keeps its digits.
  const double below = phi((limits.lower - y) / u);
  const double above = phi((y - limits.upper) / u);
  return 1 - below - above;
}

std::string_view toString(DecisionRule rule) noexcept {
  switch (rule) {
    case DecisionRule::simple:
      return "simple";
    case DecisionRule::guard_banded:
      return "guard_banded";
    case DecisionRule::non_binary:
      return "non_binary";
  }
  return "simple";
}

std::string_view toString(Decision decision) noexcept {
  switch (decision) {
    case Decision::pass:
      return "pass";
    case Decision::conditional_pass:
      return "conditional_pass";
    case Decision::conditional_fail:
      return "conditional_fail";
    case Decision::fail:
      return "fail";
  }
  return "fail";
}

std::optional<DecisionRule> decisionRuleNamed(std::string_view name) noexcept {
  for (const DecisionRule r :
       {DecisionRule::simple, DecisionRule::guard_banded, DecisionRule::non_binary}) {
    if (toString(r) == name) return r;
  }
  return std::nullopt;
}

// The simple rule ignores r, yet both arguments are checked whatever the rule.
double guardBand(DecisionRule rule, double expanded, double r) {
  if (!(std::isfinite(expanded) && expanded >= 0)) {
    bad("the expanded uncertainty must be a finite number of 0 or more");
  }
  if (!(std::isfinite(r) && r >= 0)) bad("the guard band's ratio r must be a number of 0 or more");
  return rule == DecisionRule::simple ? 0 : r * expanded;
}

// A negative w widens the zone, which decide uses for its outer band. A w beyond half the width
// puts lower above upper: within then accepts nothing, and globalRisk treats the zone as empty.
Limits acceptanceZone(const Limits& limits, double w) {
  return {limits.lower + w, limits.upper - w};
}

// With limits 9 to 11, expanded = 0.2 and r = 1, the non-binary rule passes 10.7 (up to 10.8),
// conditionally passes 10.9 (up to 11), conditionally fails 11.1 (up to 11.2) and fails 11.3. The
// zones are tried from the inside out, so each test may assume that the narrower ones failed.
Decision decide(double y, double expanded, const Limits& limits, DecisionRule rule, double r) {
  checkLimits(limits);
  if (!std::isfinite(y)) bad("the reading is not a finite number");
  const double w = guardBand(rule, expanded, r);
  const bool inside = within(y, acceptanceZone(limits, w));
  if (rule != DecisionRule::non_binary) return inside ? Decision::pass : Decision::fail;
  if (inside) return Decision::pass;
  if (within(y, limits)) return Decision::conditional_pass;
  if (within(y, acceptanceZone(limits, -w))) return Decision::conditional_fail;
  return Decision::fail;
}

// --- global risk ------------------------------------------------------------------------------

namespace {

// The integrals are over the standardised true value z = (x − μ)/σ.
constexpr unsigned kMaxDepth = 10;
constexpr double kRelativeError = 1e-10;
constexpr double kTails = 9.5;
constexpr double kInverseSqrtTwoPi = std::numbers::inv_sqrtpi / std::numbers::sqrt2;
// A guard band to about 1e-12 of itself.
constexpr int kSolverBits = 40;
constexpr std::uintmax_t kSolverIterations = 100;
// Beyond this many deviations of the process and the measurement, no part is accepted.
constexpr double kFarReach = 40;

double integrate(const std::function<double(double)>& f, double a, double b) {
  if (!(a < b)) return 0;
  return boost::math::quadrature::gauss_kronrod<double, 31>::integrate(f, a, b, kMaxDepth,
                                                                       kRelativeError);
}

void checkRiskInputs(const ProcessPrior& prior, double u_m, const Limits& limits) {
  checkLimits(limits);
  if (!(std::isfinite(prior.mean))) bad("the process mean is not a finite number");
  if (!(std::isfinite(prior.sigma) && prior.sigma > 0)) {
    bad("the process standard deviation must be above 0 and finite");
  }
  if (!(std::isfinite(u_m) && u_m > 0)) {
    bad("the measurement's standard uncertainty must be above 0 and finite");
  }
}

}  // namespace

ProcessPrior priorFromInTolerance(double p, const Limits& limits) {
  checkLimits(limits);
  if (!(p > 0 && p < 1)) {
    bad(fmt::format("the in-tolerance probability must lie between 0 and 1 (not {})", p));
  }
  if (std::isinf(limits.lower) || std::isinf(limits.upper)) {
    bad("an in-tolerance probability needs two finite limits (give the process deviation)");
  }
  const double half = (limits.upper - limits.lower) / 2;
  return {limits.lower + half, half / normalQuantile((1 + p) / 2)};
}

// Both risks are shares of all parts: pfa counts those out of tolerance yet accepted, pfr those in
// tolerance yet rejected. Neither is relative to the accepted or rejected parts alone.
GlobalRisk globalRisk(const ProcessPrior& prior, double u_m, const Limits& limits,
                      const Limits& acceptance) {
  checkRiskInputs(prior, u_m, limits);
  const double s = prior.sigma;
  const auto z = [&](double x) { return (x - prior.mean) / s; };
  const double ratio = u_m / s;
  const double a_lo = z(acceptance.lower);
  const double a_hi = z(acceptance.upper);
  // With the limits crossed, the two tails of rejected overlap and could add up to nearly 2, so an
  // empty zone is handled apart.
  const bool empty = !(acceptance.lower < acceptance.upper);
  const auto density = [](double t) { return std::exp(-t * t / 2) * kInverseSqrtTwoPi; };
  // Probability that a part of true value t is measured inside / outside the acceptance zone.
  const auto accepted = [&](double t) {
    if (empty) return 0.0;
    // Rounding leaves a trace below zero where nothing is accepted; the quadrature would chase it.
    return std::max(0.0, 1 - phi((a_lo - t) / ratio) - phi((t - a_hi) / ratio));
  };
  const auto rejected = [&](double t) {
    if (empty) return 1.0;
    return phi((a_lo - t) / ratio) + phi((t - a_hi) / ratio);
  };
  // Pieces split at every limit, so that each piece is smooth and wholly in or out of tolerance.
  // Beyond ±kTails deviations the process has no parts worth counting (below 1e-19 each side).
  std::vector<double> points{-kTails, kTails};
  // Limits beyond ±kTails are clamped to the ends and yield pieces of zero width, which the loop
  // skips. Infinite ones add no point, as the tails already bound the range.
  for (const double b : {z(limits.lower), z(limits.upper), a_lo, a_hi}) {
    if (std::isfinite(b)) points.push_back(std::clamp(b, -kTails, kTails));
  }
  std::sort(points.begin(), points.end());
  GlobalRisk risk;
  const double t_lo = z(limits.lower);
  const double t_hi = z(limits.upper);
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const double a = points[i];
    const double b = points[i + 1];
    if (!(a < b)) continue;
    const double mid = (a + b) / 2;
    // No limit lies inside a piece, so its midpoint speaks for the whole piece.
    if (mid >= t_lo && mid <= t_hi) {
      risk.pfr += integrate([&](double t) { return density(t) * rejected(t); }, a, b);
    } else {
      risk.pfa += integrate([&](double t) { return density(t) * accepted(t); }, a, b);
    }
  }
  return risk;
}

// Finds the guard band at which the false-accept risk comes down to pfa. Each trial width costs a
// full globalRisk evaluation.
double guardBandForPfa(const ProcessPrior& prior, double u_m, const Limits& limits, double pfa) {
  checkRiskInputs(prior, u_m, limits);
  if (!(pfa > 0 && pfa < 1)) {
    bad(fmt::format("the false-accept risk must lie between 0 and 1 (not {})", pfa));
  }
  const auto pfaAt = [&](double w) {
    return globalRisk(prior, u_m, limits, acceptanceZone(limits, w)).pfa;
  };
  // The target is already met at the plain limits. Passing this test also gives the solver a
  // positive value at its left end.
  if (pfaAt(0) <= pfa) return 0;
  // The widest guard band still leaves an acceptance zone (or reaches far beyond the process).
  const double reach = std::isfinite(limits.lower) && std::isfinite(limits.upper)
                           ? (limits.upper - limits.lower) / 2
                           : kFarReach * (prior.sigma + u_m);
  // If even the widest band tried leaves more risk than asked for, that band is returned without
  // an error.
  if (pfaAt(reach) > pfa) return reach;
  // PFA falls steadily with w: a bracketing solver finds the root in a few integrations.
  std::uintmax_t iterations = kSolverIterations;
  // The two returns above guarantee the sign change that the solver needs between 0 and reach. It
  // overwrites iterations with the number used, hence the local copy of the limit.
  const auto [lo, hi] = boost::math::tools::toms748_solve(
      [&](double w) { return pfaAt(w) - pfa; }, 0.0, reach,
      boost::math::tools::eps_tolerance<double>(kSolverBits), iterations);
  return (lo + hi) / 2;
}

}  // namespace calcmod
