// SPDX-License-Identifier: MIT
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "calcmod/Uncertainty.h"

namespace calcmod {
namespace {

using testing::HasSubstr;

// Checks measurement-uncertainty arithmetic from input to verdict: readings and limits become
// standard uncertainties, these combine with their degrees of freedom, a coverage factor widens
// the result, and decision rules and risk figures judge it against limits. Monte Carlo runs then
// test the same ideas by sampling, and a final table lists inputs that must raise
// UncertaintyError. Expected values come from hand calculation or published tables, so tolerances
// follow the digits of the reference or the scatter of the sampling. Infinity serves two purposes
// here, as unlimited degrees of freedom and as the open side of a one-sided limit.
constexpr double kInf = std::numeric_limits<double>::infinity();

// The divisors are 1, √3, √6 and √2. Dividing a half-width by the one for its shape gives the
// standard deviation of that shape.
TEST(Divisors, TurnHalfWidthsIntoStandardUncertainties) {
  EXPECT_EQ(divisor(Distribution::normal), 1);
  EXPECT_NEAR(divisor(Distribution::rectangular), 1.7320508, 1e-7);
  EXPECT_NEAR(divisor(Distribution::triangular), 2.4494897, 1e-7);
  EXPECT_NEAR(divisor(Distribution::u_shaped), 1.4142136, 1e-7);
  // The worked example's absolute accuracy read as a rectangular limit.
  EXPECT_NEAR(1.522 / divisor(Distribution::rectangular), 0.879, 0.0005);
}

// The shapes are listed by hand, so a new enumerator is not covered until it is added here and in
// the sampling test below. An unknown name gives an empty answer and no exception, and case
// matters.
TEST(Distributions, ReadTheirWireNamesBack) {
  for (const Distribution d : {Distribution::normal, Distribution::rectangular,
                               Distribution::triangular, Distribution::u_shaped}) {
    EXPECT_EQ(distributionNamed(toString(d)), d);
  }
  EXPECT_FALSE(distributionNamed("Normal"));
}

// The mean is 11 and the squared deviations are 1, 1, 0, 4 and 4, which sum to 10. Dividing by n -
// 1 = 4, not by 5, gives the sample deviation, and the same 4 is the degrees of freedom.
TEST(TypeAEvaluation, GivesMeanDeviationAndFreedomOfTheReadings) {
  const std::vector<double> readings{10, 12, 11, 13, 9};
  const TypeA a = typeA(readings);
  EXPECT_EQ(a.n, 5u);
  EXPECT_DOUBLE_EQ(a.mean, 11);
  EXPECT_NEAR(a.s, 1.5811388, 1e-7);  // √(10 / 4)
  EXPECT_NEAR(a.u, 0.7071068, 1e-7);  // s / √5
  EXPECT_EQ(a.dof, 4);
}

// The combined value is √(0.57² + 0.25²) = 0.6224. Its fourth power, 0.1501, divided by 0.57⁴ / 9
// = 0.01173 gives 12.8. The row with infinite freedom adds nothing to that divisor but still
// raises the combined value.
TEST(WelchSatterthwaite, CombinesAFiniteAndAnInfiniteFreedom) {
  const std::vector<Contribution> rows{{0.57, 9}, {0.25, kInf}};
  EXPECT_NEAR(combinedUncertainty(rows), 0.6224, 0.00005);
  EXPECT_NEAR(effectiveDof(rows), 12.8, 0.05);
}

TEST(WelchSatterthwaite, IsInfiniteWhenEveryFreedomIs) {
  const std::vector<Contribution> rows{{0.3, kInf}, {0.4, kInf}};
  EXPECT_DOUBLE_EQ(combinedUncertainty(rows), 0.5);
  EXPECT_TRUE(std::isinf(effectiveDof(rows)));
  // A single row of zero uncertainty would make the formula 0 / 0. The answer has to be infinity,
  // not NaN and not the row's own 3.
  const std::vector<Contribution> none{{0, 3}};
  EXPECT_TRUE(std::isinf(effectiveDof(none)));
}

struct CoverageCase {
  const char* name;
  double p;
  double dof;
  double k;  // the published table's value
  // Largest accepted difference: half a unit of the last printed digit for table values, so 0.005
  // for two decimals and 0.0005 for three.
  double digits;
};
void PrintTo(const CoverageCase& c, std::ostream* os) { *os << c.name; }

class CoverageFactor : public testing::TestWithParam<CoverageCase> {};

TEST_P(CoverageFactor, IsStudentsTQuantile) {
  const CoverageCase& c = GetParam();
  EXPECT_NEAR(coverageFactor(c.p, c.dof), c.k, c.digits);
}

// The probability is two-sided: 0.95 with infinite freedom gives 1.960, where a one-sided quantile
// would give 1.645. The exact normal quantile for 0.9545 is about 2.000002, so the 1e-12 tolerance
// demands that the rounded figure be treated as two sigma and answer 2, just like
// kTwoSigmaCoverage. The 12.8 row is the freedom found in the Welch-Satterthwaite test above, so
// freedom need not be a whole number.
INSTANTIATE_TEST_SUITE_P(
    TableOfT, CoverageFactor,
    testing::Values(CoverageCase{"TwoSigmaOneDof", 0.9545, 1, 13.97, 0.005},
                    CoverageCase{"TwoSigmaTwoDof", 0.9545, 2, 4.53, 0.005},
                    CoverageCase{"TwoSigmaThreeDof", 0.9545, 3, 3.31, 0.005},
                    CoverageCase{"TwoSigmaTenDof", 0.9545, 10, 2.28, 0.005},
                    CoverageCase{"TwoSigmaTwentyDof", 0.9545, 20, 2.13, 0.005},
                    CoverageCase{"TwoSigmaInfinite", 0.9545, kInf, 2, 1e-12},
                    CoverageCase{"TwoSigmaExactInfinite", kTwoSigmaCoverage, kInf, 2, 1e-12},
                    CoverageCase{"NinetyFiveTenDof", 0.95, 10, 2.23, 0.005},
                    CoverageCase{"NinetyFiveInfinite", 0.95, kInf, 1.960, 0.0005},
                    CoverageCase{"NinetyNineInfinite", 0.99, kInf, 2.576, 0.0005},
                    CoverageCase{"NinetyNineFiveDof", 0.99, 5, 4.03, 0.005},
                    CoverageCase{"FractionalDof", 0.9545, 12.8, 2.22, 0.005}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Conformance, NormalModelOfTheTrueValue) {
  // y = 13.6, u = 1.8 against 12.5 and 16.3.
  EXPECT_NEAR(conformanceProbability(13.6, 1.8, {12.5, 16.3}), 0.663, 0.0005);
  // N(10, 0.4) against 9 and 11: 1.242 % does not conform.
  EXPECT_NEAR(100 * (1 - conformanceProbability(10, 0.4, {9, 11})), 1.242, 0.0005);
  // One-sided: half the mass above the mean.
  EXPECT_NEAR(conformanceProbability(5, 1, {-kInf, 5}), 0.5, 1e-15);
}

struct DecisionCase {
  const char* name;
  double y;
  DecisionRule rule;
  double r;
  Decision expected;
};
void PrintTo(const DecisionCase& c, std::ostream* os) { *os << c.name; }

class Decisions : public testing::TestWithParam<DecisionCase> {};

// Limits 9 and 11, U = 0.5.
TEST_P(Decisions, FollowTheRulesZones) {
  const DecisionCase& c = GetParam();
  // The names are compared instead of the enumerators so that a failure prints words.
  EXPECT_EQ(toString(decide(c.y, 0.5, {9, 11}, c.rule, c.r)), toString(c.expected));
}

// The number after the rule scales the guard band. At 1 the acceptance zone shrinks by the full
// 0.5 to 9.5–10.5 and 10.7 fails; at 0.5 it shrinks by 0.25 to 9.25–10.75 and 10.7 passes. The
// non-binary rule uses the same 0.5 on both sides of a limit: 9.3 is inside but near it and passes
// conditionally, 11.3 is outside but near it and fails conditionally, and 11.6 fails outright.
// Edges count as inside, as 11 and 9.5 show.
INSTANTIATE_TEST_SUITE_P(
    LimitsNineToEleven, Decisions,
    testing::Values(
        DecisionCase{"SimpleInside", 10.7, DecisionRule::simple, 1, Decision::pass},
        DecisionCase{"SimpleOnTheLimit", 11, DecisionRule::simple, 1, Decision::pass},
        DecisionCase{"SimpleOutside", 11.01, DecisionRule::simple, 1, Decision::fail},
        DecisionCase{"GuardBandedCentre", 10, DecisionRule::guard_banded, 1, Decision::pass},
        DecisionCase{"GuardBandedInTheBand", 10.7, DecisionRule::guard_banded, 1, Decision::fail},
        DecisionCase{"GuardBandedHalfBand", 10.7, DecisionRule::guard_banded, 0.5, Decision::pass},
        DecisionCase{"NonBinaryPass", 9.5, DecisionRule::non_binary, 1, Decision::pass},
        DecisionCase{"NonBinaryConditionalPass", 9.3, DecisionRule::non_binary, 1,
                     Decision::conditional_pass},
        DecisionCase{"NonBinaryConditionalFail", 11.3, DecisionRule::non_binary, 1,
                     Decision::conditional_fail},
        DecisionCase{"NonBinaryFail", 11.6, DecisionRule::non_binary, 1, Decision::fail}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GlobalRisks, ProcessAtTwoSigmaMeasuredAtRatioFour) {
  // Limits ±2σ, U = T / 4 with k = 2: u_m = 0.25σ. The published figures are 0.79 % and 1.50 %;
  // a dense integration of the same model gives 0.8006 % and 1.4851 %.
  const Limits limits{-2, 2};
  // Passing the same limits as tolerance and as acceptance zone means acceptance without a guard
  // band. The tolerances below are wide enough to admit both the published and the integrated
  // figures.
  const GlobalRisk risk = globalRisk({0, 1}, 0.25, limits, limits);
  EXPECT_NEAR(100 * risk.pfa, 0.79, 0.015);
  EXPECT_NEAR(100 * risk.pfr, 1.50, 0.02);
  // The same process named by its in-tolerance probability.
  const ProcessPrior prior = priorFromInTolerance(kTwoSigmaCoverage, limits);
  // The prior is centred between the limits, and its deviation is chosen so that the stated share
  // lies inside: ±2 holding two-sigma coverage means a deviation of 1.
  EXPECT_NEAR(prior.mean, 0, 1e-15);
  EXPECT_NEAR(prior.sigma, 1, 1e-12);
}

TEST(GlobalRisks, GuardBandMeetsTheChosenFalseAccept) {
  const Limits limits{-2, 2};
  const double w = guardBandForPfa({0, 1}, 0.25, limits, 0.002);
  EXPECT_GT(w, 0);
  // Closes the loop: the width found above is turned into an acceptance zone, and the risk
  // computed from that zone must come back to the requested 0.002.
  EXPECT_NEAR(globalRisk({0, 1}, 0.25, limits, acceptanceZone(limits, w)).pfa, 0.002, 1e-9);
  // A guard band trades false accepts for false rejects.
  EXPECT_GT(globalRisk({0, 1}, 0.25, limits, acceptanceZone(limits, w)).pfr, 0.0149);
  // Simple acceptance already below 5 %: no guard band.
  EXPECT_EQ(guardBandForPfa({0, 1}, 0.25, limits, 0.05), 0);
}

TEST(MonteCarlo, MagnitudeOfAComplexNearZeroIsNotLinear) {
  // |z| with real 0.001, imaginary 0, u = 0.01 each: linear 0.001 ± 0.010; the true spread is
  // Rayleigh-like, mean ≈ σ√(π/2) = 0.0125, deviation ≈ σ√(2 − π/2) = 0.0066.
  const std::vector<McInput> inputs{{0.001, 0.01}, {0, 0.01}};
  const McModel magnitude = [](std::span<const double> x) { return std::hypot(x[0], x[1]); };
  const McResult mc = monteCarlo(inputs, magnitude);
  // No trial count is passed, so the run uses its defaults and must report that it has settled.
  EXPECT_TRUE(mc.converged);
  EXPECT_NEAR(mc.mean, 0.013, 0.0005);
  EXPECT_NEAR(mc.u, 0.007, 0.0005);
  // The linear interval 0.001 ± 0.02 extends below zero, where a magnitude cannot lie, so the
  // comparison has to reject it.
  EXPECT_FALSE(intervalsAgree(0.001, 0.02, mc, numericalTolerance(0.01)));
}

TEST(MonteCarlo, AgreesWithTheLinearResultForALinearModel) {
  // y = x1 + 2·x2 with normal inputs: u = √(0.3² + (2·0.2)²) = 0.5, U = 1.
  const std::vector<McInput> inputs{{1, 0.3}, {2, 0.2}};
  const McModel sum = [](std::span<const double> x) { return x[0] + 2 * x[1]; };
  const McResult mc = monteCarlo(inputs, sum);
  EXPECT_NEAR(mc.mean, 5, 0.005);
  EXPECT_NEAR(mc.u, 0.5, 0.005);
  EXPECT_TRUE(intervalsAgree(5, 1, mc, numericalTolerance(0.5)));
  // The same seed, the same answer.
  const McResult again = monteCarlo(inputs, sum);
  // Compared exactly: two runs with default settings must draw the same numbers in the same order,
  // so any source of randomness that differs between runs breaks this.
  EXPECT_EQ(again.low, mc.low);
  EXPECT_EQ(again.trials, mc.trials);
}

TEST(MonteCarlo, DrawsEachShapeWithItsStandardDeviation) {
  for (const Distribution d : {Distribution::normal, Distribution::rectangular,
                               Distribution::triangular, Distribution::u_shaped}) {
    // The second value is the standard deviation, not the half-width, which is why the same 1 is
    // expected back for all four shapes. The rectangular one therefore spans ±√3.
    const std::vector<McInput> inputs{{0, 1, d}};
    const McResult mc =
        monteCarlo(inputs, [](std::span<const double> x) { return x[0]; }, {.trials = 200'000});
    EXPECT_NEAR(mc.u, 1, 0.01) << toString(d);
    // A trial count given by the caller is used exactly, with no early stop and no rounding up.
    EXPECT_EQ(mc.trials, 200'000u);
  }
  // A rectangular input's 95.45 % interval is ±0.9545·a, narrower than ±2u.
  const std::vector<McInput> rect{{0, 1, Distribution::rectangular}};
  const McResult mc = monteCarlo(rect, [](std::span<const double> x) { return x[0]; });
  // The bound is 0.9545 · 1.732 = 1.653. Two standard deviations would give 2, which lies beyond
  // the edge of the distribution.
  EXPECT_NEAR(mc.high, 0.9545 * std::sqrt(3.0), 0.01);
}

TEST(MonteCarlo, StudentsTForAFiniteFreedom) {
  // t with 4 degrees of freedom has deviation √(4 / 2) = 1.414 times its scale.
  const std::vector<McInput> inputs{{0, 1, Distribution::normal, 4}};
  const McResult mc =
      monteCarlo(inputs, [](std::span<const double> x) { return x[0]; }, {.trials = 400'000});
  EXPECT_NEAR(mc.u, std::sqrt(2.0), 0.03);
  EXPECT_NEAR(mc.high, 2.87, 0.03);  // t(95.45 %, 4)
}

// The call is stored as a function so that it runs inside the test's try block; evaluated in the
// table, it would throw before the test could catch it.
struct BadCase {
  const char* name;
  std::function<void()> call;
  const char* message;
};
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class BadInput : public testing::TestWithParam<BadCase> {};

TEST_P(BadInput, IsAnUncertaintyErrorSayingWhy) {
  const BadCase& c = GetParam();
  try {
    c.call();
    FAIL() << "no error";
  } catch (const UncertaintyError& e) {
    // A part of the text is enough, so the wording around it can change without touching the
    // table.
    EXPECT_THAT(e.what(), HasSubstr(c.message));
  }
}

const std::vector<double> kOneReading{1.0};
// Two values, so the reading count is sufficient and the NaN is what gets reported.
const std::vector<double> kNanReading{1.0, std::nan("")};

INSTANTIATE_TEST_SUITE_P(
    Metrology, BadInput,
    testing::Values(
        BadCase{"OneReading", [] { typeA(kOneReading); }, "at least two readings (1 given)"},
        BadCase{"ReadingNotFinite", [] { typeA(kNanReading); }, "not a finite number"},
        BadCase{"NegativeUncertainty",
                [] {
                  combinedUncertainty(std::vector<Contribution>{{-1, 3}});
                },
                "finite number of 0 or more (not -1)"},
        BadCase{"InfiniteUncertainty",
                [] {
                  // Infinity is refused as an uncertainty although it is a valid number of degrees
                  // of freedom.
                  combinedUncertainty(std::vector<Contribution>{{kInf, 3}});
                },
                "finite number of 0 or more (not inf)"},
        BadCase{"ZeroDof",
                [] {
                  effectiveDof(std::vector<Contribution>{{1, 0}});
                },
                "degrees of freedom must be above 0"},
        BadCase{"CoverageOfOne", [] { coverageFactor(1, kInf); }, "between 0 and 1 (not 1)"},
        BadCase{"CoverageNegative", [] { coverageFactor(-0.1, 3); }, "between 0 and 1 (not -0.1)"},
        BadCase{"PriorOfOne",
                [] {
                  priorFromInTolerance(1, {-1, 1});
                },
                "in-tolerance probability must lie between 0 and 1"},
        BadCase{"ZeroTolerance",
                [] {
                  // The value lies exactly on both limits, so simple acceptance would have passed
                  // it; a zone of no width must be refused before any rule is applied.
                  decide(1, 0.1, {1, 1}, DecisionRule::simple);
                },
                "zero width"},
        BadCase{"ReversedTolerance",
                [] {
                  conformanceProbability(1, 0.1, {2, 1});
                },
                "lies above the upper limit"},
        BadCase{"ZeroUncertaintyConformance",
                [] {
                  // The estimate sits in the middle of valid limits, which leaves the zero
                  // uncertainty as the reason for the error.
                  conformanceProbability(1, 0, {0, 2});
                },
                "above 0 and finite"},
        BadCase{"ModelWithoutValue",
                [] {
                  const std::vector<McInput> in{{0, 1}};
                  // The difference is zero in each trial, so the model divides by zero and yields
                  // infinity, whatever was drawn. Ten trials suffice to show it.
                  monteCarlo(in, [](std::span<const double> x) { return 1 / (x[0] - x[0]); },
                             {.trials = 10});
                },
                "no finite value"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace calcmod
