// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "app/Analysis.h"
#include "app/Component.h"
#include "app/JsonSurface.h"

namespace app {
namespace {

// Checks the component calculation layer by layer: a described part becomes an impedance point in
// partPoint, an accuracy box around that point becomes intervals in componentIntervals, and
// judgeTolerance sets a reading against them. The same path is then run end to end through
// Analysis::component and through the JSON form in callComponent, where bad input must raise a
// CallError. Tables of cases drive the larger suites, with expected numbers taken from closed
// formulas or from a scan of the box. A quantity that is not resolved has no interval but may
// still carry a one-sided bound, at_most or at_least, and much of the checking is about that
// difference.
constexpr double kPi = std::numbers::pi;
// Degrees in one radian, about 57.2958: multiply to go from radians to degrees, divide to go back,
// so 3 / kDegrees is 3° as 0.05236 rad for std::sin.
constexpr double kDegrees = 180 / kPi;

// Leaves the circuit to partPoint unless a case fixes it. The loss fields stay unset here, and the
// with… helpers below add one of them.
ComponentPart part(double value, const char* unit, Circuit circuit = Circuit::automatic) {
  ComponentPart p;
  p.value = value;
  p.unit = unit;
  p.circuit = circuit;
  return p;
}
// Takes the part by value and returns the changed copy, so calls can be nested inside a case's
// initialiser: withD(part(100, "nF"), 0.002).
ComponentPart withD(ComponentPart p, double d) {
  p.d = d;
  return p;
}
ComponentPart withQ(ComponentPart p, double q) {
  p.q = q;
  return p;
}
// The phase is in degrees and its sign counts: with a value in ohms, -10 is expected to come out
// as a capacitor.
ComponentPart withPhase(ComponentPart p, double phase) {
  p.phase = phase;
  return p;
}

// Kind and circuit here are expected results. They are kept apart from part.circuit, which may be
// automatic and then says nothing about the circuit partPoint settles on.
struct PointCase {
  const char* name;
  ComponentPart part;
  double frequency;
  PartKind kind;
  Circuit circuit;
  double impedance;
  double phase;
};

class PartPointOf : public testing::TestWithParam<PointCase> {};

// Impedance is compared relative to its size, as the cases run from about 6 Ω to 16 kΩ. Phase
// needs an absolute margin, because the resistor's expected 0° would turn a relative one into
// zero.
TEST_P(PartPointOf, ValueLossAndCircuitGiveTheMeasuredPoint) {
  const PointCase& c = GetParam();
  const PartPoint p = partPoint(c.part, c.frequency);
  EXPECT_EQ(p.kind, c.kind);
  EXPECT_EQ(p.circuit, c.circuit);
  EXPECT_NEAR(p.impedance, c.impedance, c.impedance * 1e-6);
  EXPECT_NEAR(p.phase, c.phase, 1e-9);
}

// |X| of 1 µF at 1 kHz is 159.155 Ω, of 10 nF 15915.5 Ω, of 1 mH 6.28319 Ω; D = 1 and Q = 1 are
// a loss angle of 45°, so |Z| = |X| / sin 45° in series and |X| · sin 45° in parallel.
INSTANTIATE_TEST_SUITE_P(
    Parts, PartPointOf,
    testing::Values(PointCase{"LargeCapacitorSeries", part(1, "µF"), 1000, PartKind::capacitor,
                              Circuit::series, 159.154943, -90},
                    PointCase{"SmallCapacitorParallel", part(10, "nF"), 1000, PartKind::capacitor,
                              Circuit::parallel, 15915.4943, -90},
                    PointCase{"InductorSeries", part(1, "mH"), 1000, PartKind::inductor,
                              Circuit::series, 6.28318531, 90},
                    PointCase{"LossyCapacitorSeries", withD(part(1, "uF", Circuit::series), 1),
                              1000, PartKind::capacitor, Circuit::series, 225.079079, -45},
                    PointCase{"LossyCapacitorParallel",
                              withD(part(1, "\u03bcF", Circuit::parallel), 1), 1000,
                              PartKind::capacitor, Circuit::parallel, 112.539539, -45},
                    PointCase{"InductorByQ", withQ(part(1, "mH"), 1), 1000, PartKind::inductor,
                              Circuit::series, 8.88576588, 45},
                    PointCase{"ImpedanceWithPhase", withPhase(part(50, "\u03a9"), -10), 1000,
                              PartKind::capacitor, Circuit::series, 50, -10},
                    PointCase{"ImpedanceAloneIsResistor", part(2, "kohm"), 1000, PartKind::resistor,
                              Circuit::parallel, 2000, 0}),
    [](const auto& param_info) { return param_info.param.name; });

// The instrument makers' rules for D ≤ 0.1, with Ae the impedance accuracy in percent:
// De ≈ Ae / 100, Qe = Qx² · De / (1 ∓ Qx · De), ΔRs ≈ |Xs| · De. The box's phase half-width is
// then Ae / 100 radians.
struct MakersCase {
  const char* name;
  ComponentPart part;
  double frequency;
  double ae;  // percent
};

class MakersRules : public testing::TestWithParam<MakersCase> {};

// Compares the exact intervals with the approximate rules, so the margins are 2 % of the expected
// half-width rather than rounding error. Which half of the test runs depends on whether D is
// larger than its own accuracy.
TEST_P(MakersRules, AgreeForSmallD) {
  const MakersCase& c = GetParam();
  // A pure number that also serves as a small angle in radians: 0.1 % gives 0.001.
  const double de = c.ae / 100;
  const PartPoint p = partPoint(c.part, c.frequency);
  // The phase half-width is taken in degrees, so 0.001 rad is passed as about 0.0573°.
  const ComponentQuantities q = componentIntervals(p, c.frequency, c.ae, de * kDegrees);
  const double dx = q.D.nominal;
  const double xs = std::abs(q.Xs.nominal);
  // Only when D exceeds its accuracy does the box stay clear of zero loss. D 0.002 against 0.001
  // is resolved; the ideal inductor's 0 against 0.003 is not.
  if (dx > de) {
    ASSERT_TRUE(q.D.resolved);
    EXPECT_NEAR(q.D.upper - dx, de, 0.02 * de);
    EXPECT_NEAR(dx - q.D.lower, de, 0.02 * de);
    const double qx = 1 / dx;
    ASSERT_TRUE(q.Q.resolved);
    // The two sides of Q differ because Q is 1 / D. With D 0.002 and De 0.001, Q is 500 and D runs
    // from 0.001 to 0.003, so Q reaches up by 500 to 1000 but down by only 166.7 to 333.3. The
    // divisor here stays positive because dx is above de.
    EXPECT_NEAR(q.Q.upper - qx, qx * qx * de / (1 - qx * de), 0.02 * qx * qx * de);
    EXPECT_NEAR(qx - q.Q.lower, qx * qx * de / (1 + qx * de), 0.02 * qx * qx * de);
    ASSERT_TRUE(q.Rs.resolved);
    // The rule leaves out Rs · Ae / 100, which is Dx · |Xs| · De.
    EXPECT_NEAR(q.Rs.upper - q.Rs.nominal, xs * de, (0.02 + dx) * xs * de);
  } else {
    // The box reaches zero loss, so D and Rs have no lower end that could be told from nothing,
    // and just the upper bound is left to check.
    EXPECT_FALSE(q.D.resolved);
    ASSERT_TRUE(q.D.at_most);
    EXPECT_NEAR(*q.D.at_most, dx + de, 0.02 * de);
    EXPECT_FALSE(q.Rs.resolved);
    ASSERT_TRUE(q.Rs.at_most);
    EXPECT_NEAR(*q.Rs.at_most, q.Rs.nominal + xs * de, 0.02 * xs * de);
  }
}

// The ideal inductor alone takes the unresolved branch. CapacitorD0002 is the tightest of the
// resolved cases with D at twice its accuracy, while Q 50 means D 0.02 against 0.0005.
INSTANTIATE_TEST_SUITE_P(
    SmallD, MakersRules,
    testing::Values(MakersCase{"IdealInductor1uHAt1MHz", part(1, "µH"), 1e6, 0.3},
                    MakersCase{"CapacitorD0002", withD(part(100, "nF"), 0.002), 1000, 0.1},
                    MakersCase{"CapacitorD001", withD(part(100, "nF"), 0.01), 1000, 0.1},
                    MakersCase{"CapacitorD01", withD(part(100, "nF"), 0.1), 1000, 0.1},
                    MakersCase{"InductorQ20", withQ(part(1, "mH"), 20), 1000, 0.3},
                    MakersCase{"InductorQ50ParallelD", withQ(part(10, "H"), 50), 1000, 0.05}),
    [](const auto& param_info) { return param_info.param.name; });

TEST(ComponentIntervals, MakersEsrExampleReadsNineteenMilliohms) {
  // 1 µH at 1 MHz: |Xs| = 6.283 Ω; with 0.3 % the ESR is known only below 6.283 · 0.003 Ω.
  const PartPoint p = partPoint(part(1, "µH"), 1e6);
  const ComponentQuantities q = componentIntervals(p, 1e6, 0.3, 0.003 * kDegrees);
  ASSERT_TRUE(q.Rs.at_most);
  // 6.283 · 0.003 is 0.01885, which reads as 0.019; the margin is half of that last digit.
  EXPECT_NEAR(*q.Rs.at_most, 0.019, 0.0005);
  ASSERT_TRUE(q.D.at_most);
  EXPECT_NEAR(*q.D.at_most, 0.003, 0.00001);
  // D may be 0 inside the box, so Q has no upper end. Its floor is the reciprocal of the largest
  // D, 1 / 0.003 or about 333.
  EXPECT_FALSE(q.Q.resolved);
  ASSERT_TRUE(q.Q.at_least);
  EXPECT_NEAR(*q.Q.at_least, 1 / 0.003, 0.01);
}

TEST(ComponentIntervals, PolesAndZerosInsideTheBoxAreUnresolved) {
  // θ = 1° ± 2° crosses 0°: Cs and Lp have their pole there, Xs and B change sign, Q reaches 0.
  PartPoint p;
  // The point is filled in by hand instead of through partPoint, which puts the box at known
  // corners: 99 to 101 Ω and -1° to 3°.
  p.kind = PartKind::inductor;
  p.impedance = 100;
  p.phase = 1;
  const ComponentQuantities q = componentIntervals(p, 1000, 1, 2);
  EXPECT_FALSE(q.Lp->resolved);
  // No upper bound exists either, since |Lp| grows without limit as the phase nears 0°.
  EXPECT_FALSE(q.Lp->at_most);
  // Both signs through the pole, yet |Lp| = |Z| / (ω |sin θ|) is at least 99 Ω / (ω sin 3°).
  ASSERT_TRUE(q.Lp->at_least);
  // The least magnitude pairs the smallest |Z| with the phase farthest from 0°, which is 3° and
  // not -1°. That gives about 0.301 H.
  EXPECT_NEAR(*q.Lp->at_least, 99 / (2 * kPi * 1000 * std::sin(3 / kDegrees)), 1e-12);
  EXPECT_FALSE(q.Xs.resolved);
  EXPECT_FALSE(q.B.resolved);
  EXPECT_FALSE(q.Q.resolved);
  EXPECT_FALSE(q.D.resolved);
  ASSERT_TRUE(q.D.at_least);  // |cot| of 3° at most: D ≥ cot 3°
  EXPECT_NEAR(*q.D.at_least, 1 / std::tan(3 / kDegrees), 1e-9);
  ASSERT_TRUE(q.Rs.resolved);  // cos is largest at 0°, inside the box
  EXPECT_DOUBLE_EQ(q.Rs.upper, 101);
  // The lower end also comes from the 3° corner, as cos falls with distance from 0° on either
  // side: 99 · cos 3° is about 98.86 Ω.
  EXPECT_NEAR(q.Rs.lower, 99 * std::cos(3 / kDegrees), 1e-9);
  EXPECT_DOUBLE_EQ(q.theta.lower, -1);
  EXPECT_DOUBLE_EQ(q.theta.upper, 3);
  // An inductor carries no capacitance at all: the optional is empty, which is different from
  // present but unresolved.
  EXPECT_FALSE(q.Cs);
}

// Where the phase box holds 0°, Cs and Lp run through their pole and change sign, but their
// magnitude keeps a least value: the bound is checked against a dense scan of the box.
struct PoleCase {
  const char* name;
  Settings settings;
  ComponentPart part;
  double least;  // the bound the page shows, to the digits shown
};

class OneSidedBound : public testing::TestWithParam<PoleCase> {};

// Runs the whole service, then rebuilds the same box from the accuracy figures it reports and
// searches it by brute force. The bound must lie neither above the smallest value found nor
// noticeably below it.
TEST_P(OneSidedBound, HoldsThroughZeroDegrees) {
  const PoleCase& c = GetParam();
  const Analysis analysis;
  const ComponentAnalysis a = analysis.component(c.settings, c.part, std::nullopt);
  ASSERT_TRUE(a.quantities && a.assessment.breakdown);
  // Picks the quantity that has its pole at 0° for this kind of part. Both are optionals filled
  // according to the kind, so the choice has to follow a.point.kind.
  const QuantityInterval& q =
      a.point.kind == PartKind::capacitor ? *a.quantities->Cs : *a.quantities->Lp;
  ASSERT_FALSE(q.resolved);
  ASSERT_TRUE(q.at_least);
  // The table gives the bound to a few digits, such as 2.74e-12, hence a margin of half a percent.
  // The strict comparison is the one with the scan.
  EXPECT_NEAR(*q.at_least, c.least, c.least * 5e-3);

  // The unrounded figures are needed because the scan is compared to one part in 1e9; rounded ones
  // would describe a slightly different box.
  const Figures& u = a.assessment.breakdown->unrounded;
  const double acc = u[static_cast<std::size_t>(Field::abs_acc)] / 100;
  const double pha = u[static_cast<std::size_t>(Field::abs_pha)];
  const double z0 = a.point.impedance * (1 - acc), z1 = a.point.impedance * (1 + acc);
  // A phase beyond ±90° would mean negative resistance, so the box is cut off there before it is
  // scanned.
  const double t0 = std::max(-90.0, a.point.phase - pha), t1 = std::min(90.0, a.point.phase + pha);
  // Together with the next check this makes sure that the case really holds 0°. Otherwise the scan
  // would be of an ordinary interval with no pole in it.
  ASSERT_LT(t0, 0);
  ASSERT_GT(t1, 0);
  const double omega = 2 * kPi * a.frequency;
  // Both loops include their end points, so the corners of the box are hit. The extreme lies at a
  // corner, and that is why a grid of 2001 by 2001 points can confirm the bound so closely.
  constexpr int kSteps = 2000;
  double least = HUGE_VAL;
  for (int i = 0; i <= kSteps; ++i) {
    const double z = z0 + (z1 - z0) * i / kSteps;
    for (int j = 0; j <= kSteps; ++j) {
      const double s = std::abs(std::sin((t0 + (t1 - t0) * j / kSteps) / kDegrees));
      // At exactly 0° the magnitude is infinite and cannot be the least value, so the point is
      // passed over instead of dividing by zero.
      if (s == 0) continue;
      // |Cs| is 1 / (ω |Z| |sin θ|) and is least at the largest |Z|; |Lp| is |Z| / (ω |sin θ|) and
      // is least at the smallest. Both want the largest |sin θ|.
      least = std::min(least,
                       a.point.kind == PartKind::capacitor ? 1 / (omega * z * s) : z / (omega * s));
    }
  }
  EXPECT_LE(*q.at_least, least * (1 + 1e-12));  // a bound: nothing in the box is smaller
  EXPECT_GE(*q.at_least, least * (1 - 1e-9));   // and the tightest one
}

// Sets the fields that the two cases vary and leaves the rest, the test level among them, at the
// defaults of Settings.
Settings poleSettings(const char* model, const char* speed, const char* cable, const char* bias,
                      double freq, double temperature) {
  Settings s;
  s.device = model;
  s.speed = speed;
  s.cable = cable;
  s.bias = bias;
  s.freq = freq;
  s.temperature = temperature;
  return s;
}

// Both cases need a phase accuracy wider than the phase itself: more than 8.6° for the first and
// more than 2° for the second. Values of tens of megohms bring that about, and changed settings
// could make the 0° assertions fail.
INSTANTIATE_TEST_SUITE_P(
    Component, OneSidedBound,
    testing::Values(PoleCase{"CsOfALossyHighImpedance",
                             poleSettings("PELKAR", "slow", "1m", "Current", 1825.75, 35),
                             withPhase(part(42.29, "M\u03a9"), -8.6), 2.74e-12},
                    PoleCase{"LpOfALossyInductor",
                             poleSettings("QUORIN", "fast", "1m", "Off", 1000, 23),
                             withPhase(part(30, "M\u03a9", Circuit::parallel), 2), 6.286e3}),
    [](const auto& info) { return info.param.name; });

// With 100 % accuracy |Z| runs from 0 to 20 Ω. Z keeps its upper bound, but Cs goes as 1 / |Z| and
// so has no upper end.
TEST(ComponentIntervals, AccuracyOfAHundredPercentResolvesNothingOfTheMagnitude) {
  PartPoint p;
  p.kind = PartKind::capacitor;
  p.impedance = 10;
  p.phase = -60;
  const ComponentQuantities q = componentIntervals(p, 1000, 100, 5);
  EXPECT_FALSE(q.Z.resolved);
  EXPECT_DOUBLE_EQ(*q.Z.at_most, 20);
  EXPECT_FALSE(q.Cs->resolved);
  EXPECT_TRUE(q.D.resolved);  // D depends on the phase alone
}

// Through the service, at the model's own figures.
const Analysis kAnalysis;

// The device, source, bias and temperature stay at the defaults of Settings; level goes into
// test_volt.
Settings at(double freq, double level, const char* speed, const char* cable) {
  Settings s;
  s.freq = freq;
  s.test_volt = level;
  s.speed = speed;
  s.cable = cable;
  return s;
}

TEST(ComponentAnalysis, TenNanofaradsAtOneKilohertzSpansTheModelsInterval) {
  const ComponentAnalysis a =
      kAnalysis.component(at(1000, 1, "medium", "1m"), part(10, "nF"), std::nullopt);
  ASSERT_TRUE(a.result.defined);
  EXPECT_NEAR(a.point.impedance, 15915.494, 0.001);
  ASSERT_TRUE(a.quantities);
  // The quantity is Cp because |X| is 15.9 kΩ, where the automatic choice is the parallel circuit.
  const QuantityInterval& cp = *a.quantities->Cp;
  ASSERT_TRUE(cp.resolved);
  // Scaled to nF. The interval is 10 ± 0.026 nF, or 0.26 %, and the margin is half of the last
  // digit given.
  EXPECT_NEAR(cp.lower * 1e9, 9.974, 0.0005);
  EXPECT_NEAR(cp.upper * 1e9, 10.026, 0.0005);
}

TEST(ComponentAnalysis, CeramicCapacitorEsrCannotBeResolvedAtDefaults) {
  // 100 nF with D 0.001 at 1 kHz: the D accuracy (≈0.0027) is wider than D itself.
  const ComponentAnalysis a =
      kAnalysis.component(Settings{}, withD(part(100, "nF"), 0.001), std::nullopt);
  ASSERT_TRUE(a.quantities);
  // Rs is D · |Xs|, nominally 1.59 Ω here, and so shares the fate of D. Cs stays resolved, since
  // sin θ hardly changes near -90°.
  EXPECT_FALSE(a.quantities->Rs.resolved);
  EXPECT_TRUE(a.quantities->Rs.at_most);
  EXPECT_FALSE(a.quantities->D.resolved);
  EXPECT_TRUE(a.quantities->Cs->resolved);
}

// A tolerance that was asked for is still answered when the accuracy is undefined. Even a reading
// equal to the nominal value cannot pass then: the verdict is undetermined and a warning goes with
// it.
TEST(ComponentAnalysis, OutsideTheSpecifiedRangeHasNoQuantities) {
  Settings s = at(500000, 1, "medium", "0m");
  s.device = "PELKAR";
  ComponentTolerance t;
  t.percent = 1;
  t.reading = 1;
  const ComponentAnalysis a = kAnalysis.component(s, part(1, "nF"), t);
  EXPECT_FALSE(a.result.defined);
  EXPECT_FALSE(a.quantities);
  ASSERT_TRUE(a.tolerance);
  EXPECT_EQ(a.tolerance->verdict, ToleranceOutcome::Verdict::undetermined);
  EXPECT_TRUE(a.tolerance->warning);
}

// 10 nF ± 1 % read with an ideal box of 0.2 % and no phase error: the true value of a reading r
// lies in [r / 1.002, r / 0.998], so acceptance is [9.9 · 1.002, 10.1 · 0.998] and the ratio
// 1 / 0.2004 ≈ 4.99.
struct ToleranceCase {
  const char* name;
  double accuracy;  // percent
  double tolerance;
  // In the unit of the part, here nF. Without a reading there is no verdict, but the limits and
  // the acceptance band are still worked out.
  std::optional<double> reading;
  std::optional<ToleranceOutcome::Verdict> verdict;
  // Whether an acceptance band is left once the accuracy has been taken off both limits.
  bool acceptance;
  bool warning;
};

class Tolerance : public testing::TestWithParam<ToleranceCase> {};

TEST_P(Tolerance, GuardBandedByTheAccuracy) {
  const ToleranceCase& c = GetParam();
  const ComponentPart cap = part(10, "nF", Circuit::series);
  const PartPoint p = partPoint(cap, 1000);
  // With a phase half-width of 0 the phase stays at exactly -90°, so the whole spread of the
  // capacitance comes from |Z|.
  const ComponentQuantities q = componentIntervals(p, 1000, c.accuracy, 0);
  ComponentTolerance t;
  t.percent = c.tolerance;
  t.reading = c.reading;
  const ToleranceOutcome o = judgeTolerance(cap, p, q, t);
  EXPECT_DOUBLE_EQ(o.limit_lower, 10 * (1 - c.tolerance / 100));
  EXPECT_DOUBLE_EQ(o.limit_upper, 10 * (1 + c.tolerance / 100));
  EXPECT_EQ(o.verdict, c.verdict);
  EXPECT_EQ(o.accept_lower.has_value(), c.acceptance);
  EXPECT_EQ(o.warning.has_value(), c.warning);
  // The worked numbers hold for one pair of settings only. Comparing doubles with == works here
  // because both sides come from the same literals.
  if (c.acceptance && c.tolerance == 1 && c.accuracy == 0.2) {
    EXPECT_NEAR(*o.accept_lower, 9.9198, 1e-9);
    EXPECT_NEAR(*o.accept_upper, 10.0798, 1e-9);
    // The ratio is taken with the wider side of the interval: 10 / 0.998 lies 0.2004008 % above
    // 10, while 10 / 1.002 lies slightly less below it.
    EXPECT_NEAR(*o.ratio, 1 / 0.2004008, 1e-5);
  }
}

using V = ToleranceOutcome::Verdict;
// A reading of 9.91 may stand for 9.890, below the 9.9 limit, and 10.11 may stand for 10.090,
// inside 10.1, so both are undetermined. At 9.8 even the highest true value, 9.820, is out, which
// is a fail. Accuracy 0.26 gives a ratio of 3.84 and a warning. With a 0.1 % tolerance the band
// would run from 10.010 down to 9.990, so there is none.
INSTANTIATE_TEST_SUITE_P(
    Readings, Tolerance,
    testing::Values(ToleranceCase{"NoReading", 0.2, 1, std::nullopt, std::nullopt, true, false},
                    ToleranceCase{"Centre", 0.2, 1, 10.0, V::pass, true, false},
                    ToleranceCase{"InsideAcceptance", 0.2, 1, 10.079, V::pass, true, false},
                    ToleranceCase{"InGuardBandLow", 0.2, 1, 9.91, V::undetermined, true, false},
                    ToleranceCase{"InGuardBandHigh", 0.2, 1, 10.09, V::undetermined, true, false},
                    ToleranceCase{"JustOutsideLimit", 0.2, 1, 10.11, V::undetermined, true, false},
                    ToleranceCase{"FarLow", 0.2, 1, 9.8, V::fail, true, false},
                    ToleranceCase{"FarHigh", 0.2, 1, 10.2, V::fail, true, false},
                    ToleranceCase{"RatioBelowFour", 0.26, 1, 10.0, V::pass, true, true},
                    ToleranceCase{"AccuracyWiderThanTolerance", 0.2, 0.1, 10.0, V::undetermined,
                                  false, true}),
    [](const auto& param_info) { return param_info.param.name; });

// The JSON form: bad input is an arguments error naming the reason, never a number.
struct BadCase {
  const char* name;
  const char* args;
  const char* reason;
};

class BadInput : public testing::TestWithParam<BadCase> {};

// The arguments are valid JSON, so the error has to come from callComponent and not from the
// parser. The reason is matched as a part of the message, which leaves its other wording free.
TEST_P(BadInput, IsAnArgumentsError) {
  try {
    callComponent(kAnalysis, Json::parse(GetParam().args));
    FAIL() << "no error";
  } catch (const CallError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::arguments);
    EXPECT_NE(std::string(e.what()).find(GetParam().reason), std::string::npos) << e.what();
  }
}

// The ten settings as an array, written as a string literal so that it joins with the literals
// around it. Cases with a bad frequency or mode spell out their own array instead.
#define SETTINGS R"(["QUORIN","100R",null,1000,1,"medium","0m","Off","AC",23])"
// Names and units are case-sensitive: "nf" and "D" are both refused. NaN and infinity come as text
// because JSON has no number for them. ToleranceLimitBeyondADouble pairs the largest double with a
// tiny frequency, so that |X| stays finite and only the upper limit, 5 % higher, overflows.
INSTANTIATE_TEST_SUITE_P(
    Component, BadInput,
    testing::Values(
        BadCase{"PhaseAbove90", "[" SETTINGS R"(,{"value":50,"unit":"Ω","phase":95},null])",
                "between -90"},
        BadCase{"CapacitorPositivePhase",
                "[" SETTINGS R"(,{"value":1,"unit":"nF","phase":10},null])", "below 0"},
        BadCase{"NegativeD", "[" SETTINGS R"(,{"value":1,"unit":"nF","d":-0.1},null])", "D must"},
        BadCase{"NegativeQ", "[" SETTINGS R"(,{"value":1,"unit":"mH","q":-1},null])", "Q must"},
        BadCase{"DAndQ", "[" SETTINGS R"(,{"value":1,"unit":"mH","q":1,"d":1},null])",
                "at most one"},
        BadCase{"ZeroTolerance", "[" SETTINGS R"(,{"value":1,"unit":"nF"},{"percent":0}])",
                "tolerance must be above 0"},
        BadCase{"UnknownUnit", "[" SETTINGS R"(,{"value":1,"unit":"nf"},null])",
                "unknown unit 'nf'"},
        BadCase{"ZeroValue", "[" SETTINGS R"(,{"value":0,"unit":"nF"},null])", "above 0"},
        BadCase{"ImpedanceWithD", "[" SETTINGS R"(,{"value":5,"unit":"kΩ","d":0.1},null])",
                "give the phase"},
        BadCase{"UnknownMember", "[" SETTINGS R"(,{"value":5,"unit":"nF","D":0.1},null])",
                "no member 'D'"},
        BadCase{"ZeroFrequency",
                R"([["QUORIN","100R",null,0,1,"medium","0m","Off","AC",23],)"
                R"({"value":1,"unit":"nF"},null])",
                "the frequency must be above 0 Hz"},
        BadCase{"FrequencyWithAPrefix",
                R"([["QUORIN","100R",null,"10k",1,"medium","0m","Off","AC",23],)"
                R"({"value":1,"unit":"nF"},null])",
                "the frequency \"10k\" is not a number (no prefix or unit is read here)"},
        BadCase{"FrequencyNotANumber",
                R"([["QUORIN","100R",null,"nan",1,"medium","0m","Off","AC",23],)"
                R"({"value":1,"unit":"nF"},null])",
                "the frequency is not a number"},
        BadCase{"FrequencyMissing",
                R"([["QUORIN","100R",null,null,1,"medium","0m","Off","AC",23],)"
                R"({"value":1,"unit":"nF"},null])",
                "the frequency is not a number"},
        BadCase{"FrequencyInfinite",
                R"([["QUORIN","100R",null,"-inf",1,"medium","0m","Off","AC",23],)"
                R"({"value":1,"unit":"nF"},null])",
                "the frequency must be a finite number"},
        BadCase{"ValueAsText", "[" SETTINGS R"(,{"value":"100n","unit":"F"},null])",
                "part value must be a number, not the text \"100n\""},
        BadCase{"ToleranceAbove100", "[" SETTINGS R"(,{"value":1,"unit":"nF"},{"percent":1e308}])",
                "the tolerance must be 100 % or less"},
        BadCase{"ToleranceLimitBeyondADouble",
                R"([["QUORIN","100R",null,5e-324,1,"medium","0m","Off","AC",23],)"
                R"({"value":1.7976931348623157e308,"unit":"F"},{"percent":5}])",
                "the tolerance limits of this value lie beyond the range of a double"},
        BadCase{"ToleranceAsText", "[" SETTINGS R"(,{"value":1,"unit":"nF"},{"percent":"5%"}])",
                "tolerance percent must be a number, not the text \"5%\""},
        BadCase{"DcResistanceMode",
                R"([["QUORIN","100R",null,1000,1,"medium","0m","Off","RDC",23],)"
                R"({"value":1,"unit":"nF"},null])",
                "component: a part is measured in AC mode: RDC (DC resistance) has no "
                "capacitance or inductance"},
        BadCase{"TwoArguments", "[" SETTINGS R"(,{"value":1,"unit":"nF"}])", "3 arguments"},
        BadCase{"NineSettings", R"([[1,2,3,4,5,6,7,8,9],{"value":1,"unit":"nF"},null])",
                "10 arguments"}),
    [](const auto& param_info) { return param_info.param.name; });

TEST(ComponentJson, UnresolvedQuantitiesCarryTheMessageInsteadOfNumbers) {
  const Json a =
      callComponent(kAnalysis, Json::parse("[" SETTINGS R"(,{"value":100,"unit":"nF","d":0.001},)"
                                           R"({"percent":5,"reading":101}])"));
  EXPECT_EQ(a["part"]["kind"], "capacitor");
  EXPECT_EQ(a["part"]["circuit"], "parallel");  // |X| 1592 Ω
  EXPECT_TRUE(a["defined"].get<bool>());
  EXPECT_EQ(a["assessment"]["verdict"], "guaranteed");
  // The result appears in two places of the answer, and they must agree.
  EXPECT_EQ(a["assessment"]["result"], a["result"]);
  const Json& rs = a["quantities"]["Rs"];
  EXPECT_FALSE(rs["resolved"].get<bool>());
  EXPECT_TRUE(rs["lower"].is_null());
  EXPECT_TRUE(rs["upper"].is_null());
  EXPECT_EQ(rs["message"], "cannot be resolved at these settings");
  EXPECT_TRUE(a["quantities"]["Q"]["nominal"].is_number());  // Q = 1000
  // A quantity that does not belong to this kind of part is null as a whole, whereas an unresolved
  // one is an object with null ends.
  EXPECT_TRUE(a["quantities"]["Ls"].is_null());
  const Json& cs = a["quantities"]["Cp"];
  EXPECT_TRUE(cs["resolved"].get<bool>());
  // The quantities are in farads, while the tolerance below keeps the unit the part was given in.
  EXPECT_LT(cs["lower"].get<double>(), 100e-9);
  EXPECT_GT(cs["upper"].get<double>(), 100e-9);
  EXPECT_EQ(a["tolerance"]["quantity"], "Cp");
  EXPECT_EQ(a["tolerance"]["unit"], "nF");
  // 5 % of 100 nF puts the limits at 95 and 105, and a reading of 101 is well inside even after
  // the accuracy is taken off.
  EXPECT_EQ(a["tolerance"]["outcome"], "pass");
  // An ideal part's infinite Q and Rp are null, never a number.
  const Json ideal =
      callComponent(kAnalysis, Json::parse("[" SETTINGS R"(,{"value":100,"unit":"nF"},null])"));
  EXPECT_TRUE(ideal["quantities"]["Q"]["nominal"].is_null());
  EXPECT_TRUE(ideal["quantities"]["Rp"]["nominal"].is_null());
  EXPECT_TRUE(ideal["tolerance"].is_null());
}
#undef SETTINGS

}  // namespace
}  // namespace app
