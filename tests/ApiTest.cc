// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "app/Api.h"
#include "calcmod/Errors.h"

namespace app {
namespace {

// Pins the figures that Api answers for instrument settings and single components, largely as
// tables of cases run by parameterised tests. Settings go through calculate to Api::calculation,
// and the returned record is compared exactly, since the expected figures are already rounded.
// Settings that must not give an answer have their own table. One test repeats a grid of settings
// on several threads and compares with results taken beforehand on one. The component tests at the
// end call Api directly and check reactances, limits and thrown errors.
constexpr double kNotGiven = std::numeric_limits<double>::quiet_NaN();

// Cases fill this by position, in the argument order of Api::calculation, so moving a field shifts
// values between neighbours of the same type. The Numeric fields take a number or a text, which
// lets one table check that 500.0 and "500" give the same record.
struct Settings {
  const char* device;
  const char* src_imp;
  Numeric imp;
  Numeric freq;
  Numeric test_volt;
  const char* speed;
  const char* cable;
  const char* bias;
  const char* mode;
  Numeric temperature;
};

CalculationResult calculate(const Settings& s) {
  return Api().calculation(s.device, s.src_imp, s.imp, s.freq, s.test_volt, s.speed, s.cable,
                           s.bias, s.mode, s.temperature);
}

// The upper limit comes before the lower one, and cases pass both by position, so swapping the two
// fields would still compile.
struct CalculationCase {
  const char* name;
  Settings settings;
  // The record in field order; kNotGiven where the case does not pin a figure.
  double imp_acc, abs_acc, abs_pha, upper, lower, pha_acc, abs_d;
};

class Calculation : public testing::TestWithParam<CalculationCase> {};

TEST_P(Calculation, AnswersTheRoundedRecord) {
  const CalculationCase& c = GetParam();
  const CalculationResult r = calculate(c.settings);
  ASSERT_TRUE(r.defined);
  // NaN is unequal to itself, so a figure left out has to be skipped by isnan; comparing it would
  // fail. There is no tolerance: a change in the last rounded digit is a failure.
  const auto expect = [](const char* field, double actual, double expected) {
    if (!std::isnan(expected)) {
      EXPECT_EQ(actual, expected) << field;
    }
  };
  expect("imp_acc", r.imp_acc, c.imp_acc);
  expect("abs_acc", r.abs_acc, c.abs_acc);
  expect("abs_pha", r.abs_pha, c.abs_pha);
  expect("upper", r.upper, c.upper);
  expect("lower", r.lower, c.lower);
  expect("pha_acc", r.pha_acc, c.pha_acc);
  expect("abs_d", r.abs_d, c.abs_d);
}

const Settings kRowJ{"QUORIN", "100R", 500.0, 10000.0, 0.5, "medium", "1m", "Voltage", "AC", 35.0};

INSTANTIATE_TEST_SUITE_P(
    Points, Calculation,
    testing::Values(
        CalculationCase{"RowJWithEveryFactor", kRowJ, 1.492, 1.522, 0.88, 507.612, 492.388, 0.8551,
                        0.01536},
        CalculationCase{
            "NumericTexts",
            {"QUORIN", "100R", "500", " 10000 ", "0.5", "medium", "1m", "Voltage", "AC", "35"},
            1.492,
            1.522,
            0.88,
            507.612,
            492.388,
            0.8551,
            0.01536},
        CalculationCase{"LowerLimitStoredBelowHalf",
                        {"QUORIN", "100R", 1000.0, 1000.0, 1.0, "slow", "0m", "Off", "AC", 23.0},
                        0.05,
                        0.08,
                        0.054,
                        1000.801,
                        999.198,
                        0.02873,
                        0.00094},
        CalculationCase{"NoGuaranteeRowCarriesOn",
                        {"QUORIN", "100R", 5e7, 5e4, 1.0, "slow", "0m", "Off", "AC", 23.0},
                        20.0,
                        20.05,
                        11.509,
                        kNotGiven,
                        kNotGiven,
                        11.45916,
                        0.20362},
        CalculationCase{"LimitsInOhms",
                        {"PELKAR", "10R", 0.01, 1000.0, 1.0, "slow", "0m", "Off", "AC", 23.0},
                        7.0,
                        7.03,
                        4.036,
                        0.011,
                        0.009,
                        4.0107,
                        0.07055},
        CalculationCase{"TenOhmSourceIgnoresModel",
                        {"QUORIN", "10R", 0.01, 1000.0, 1.0, "slow", "0m", "Off", "AC", 23.0},
                        7.0,
                        7.03,
                        4.036,
                        0.011,
                        0.009,
                        4.0107,
                        0.07055},
        CalculationCase{"DcResistance",
                        {"QUORIN", "100R", 1000.0, 0.0, 1.0, "slow", "0m", "Off", "RDC", 23.0},
                        0.1,
                        0.13,
                        0.082,
                        1001.301,
                        998.699,
                        0.05736,
                        0.00144},
        CalculationCase{
            "DcResistanceIgnoresModel",
            {"no such model", "100R", 1000.0, 0.0, 1.0, "slow", "0m", "Off", "RDC", 23.0},
            0.1,
            0.13,
            0.082,
            1001.301,
            998.699,
            0.05736,
            0.00144},
        CalculationCase{"TopDcResistance",
                        {"QUORIN", "100R", 1e8, 0.0, 1.0, "slow", "0m", "Off", "RDC", 23.0},
                        2.5,
                        2.55,
                        kNotGiven,
                        102550000.001,
                        97449999.999,
                        kNotGiven,
                        kNotGiven},
        CalculationCase{"QuorinAbove300k",
                        {"QUORIN", "100R", 500.0, 500000.0, 1.0, "slow", "0m", "Off", "AC", 23.0},
                        kNotGiven,
                        kNotGiven,
                        kNotGiven,
                        kNotGiven,
                        kNotGiven,
                        kNotGiven,
                        kNotGiven},
        CalculationCase{"TenVoltAccepted",
                        {"QUORIN", "100R", 1000.0, 1000.0, 10.0, "slow", "0m", "Off", "AC", 23.0},
                        0.1,
                        0.13,
                        kNotGiven,
                        kNotGiven,
                        kNotGiven,
                        kNotGiven,
                        kNotGiven},
        CalculationCase{"LowerLimitNotClamped",
                        {"QUORIN", "10R", 0.01, 1000.0, 0.001, "slow", "0m", "Off", "AC", 23.0},
                        1407.0,
                        1407.03,
                        kNotGiven,
                        0.151,
                        -0.131,
                        kNotGiven,
                        kNotGiven}),
    [](const auto& info) { return info.param.name; });

struct FailureCase {
  const char* name;
  Settings settings;
};

class CalculationFailure : public testing::TestWithParam<FailureCase> {};

// EXPECT_FALSE, unlike ASSERT_FALSE, lets the body go on to GetCapturedStdout. Google Test allows
// one stdout capture at a time, so one left open would break the next test that starts its own.
TEST_P(CalculationFailure, AnswersTheFailureRecord) {
  testing::internal::CaptureStdout();
  EXPECT_FALSE(calculate(GetParam().settings).defined);
  testing::internal::GetCapturedStdout();
}

// Takes the settings by value, so kRowJ stays unchanged. The change is a plain function pointer,
// to which only lambdas without captures convert.
Settings with(Settings s, void (*change)(Settings&)) {
  change(s);
  return s;
}

// The cases built by with change one setting of kRowJ, which succeeds unchanged, so the failure
// comes from that change. Texts must match in case, and a number followed by a unit or prefix is
// no number. Some cases sit just past an accepted value: 10.5 V against 10 V, 100000001 Ω against
// 1e8 Ω. PelkarAbove300k fails at the point where QUORIN gives a record.
INSTANTIATE_TEST_SUITE_P(
    Settings, CalculationFailure,
    testing::Values(
        FailureCase{"ModeInLowerCase", with(kRowJ, [](Settings& s) { s.mode = "ac"; })},
        FailureCase{"SpeedInOtherCase", with(kRowJ, [](Settings& s) { s.speed = "Medium"; })},
        FailureCase{"CableInOtherCase", with(kRowJ, [](Settings& s) { s.cable = "1M"; })},
        FailureCase{"BiasInOtherCase", with(kRowJ, [](Settings& s) { s.bias = "voltage"; })},
        FailureCase{"UnknownSource", with(kRowJ, [](Settings& s) { s.src_imp = "1R"; })},
        FailureCase{"UnknownModelAt100R", with(kRowJ, [](Settings& s) { s.device = "Q"; })},
        FailureCase{"UnitAppended", with(kRowJ, [](Settings& s) { s.imp = "500R"; })},
        FailureCase{"PrefixAppended", with(kRowJ, [](Settings& s) { s.freq = "10k"; })},
        FailureCase{"EmptyText", with(kRowJ, [](Settings& s) { s.test_volt = ""; })},
        FailureCase{"NotANumber",
                    with(kRowJ, [](Settings& s) { s.temperature = Numeric::invalid(); })},
        FailureCase{"NaNImpedance", with(kRowJ, [](Settings& s) { s.imp = "nan"; })},
        FailureCase{"ZeroLevel", with(kRowJ, [](Settings& s) { s.test_volt = 0.0; })},
        FailureCase{"LevelAboveTenVolt", with(kRowJ, [](Settings& s) { s.test_volt = 10.5; })},
        // 0.2 / v overflows: an infinite accuracy is not an answer.
        FailureCase{"LevelSoSmallItOverflows",
                    with(kRowJ, [](Settings& s) { s.test_volt = 1e-320; })},
        FailureCase{"PelkarAbove300k",
                    {"PELKAR", "100R", 500.0, 500000.0, 1.0, "slow", "0m", "Off", "AC", 23.0}},
        FailureCase{"BelowFourHertz",
                    {"QUORIN", "100R", 500.0, 3.9, 1.0, "slow", "0m", "Off", "AC", 23.0}},
        FailureCase{"DcAbove100Meg",
                    {"QUORIN", "100R", 100000001.0, 0.0, 1.0, "slow", "0m", "Off", "RDC", 23.0}},
        FailureCase{"DcZeroResistance",
                    {"QUORIN", "100R", 0.0, 0.0, 1.0, "slow", "0m", "Off", "RDC", 23.0}},
        FailureCase{"NoMeasurementRange",
                    {"QUORIN", "10R", 200.0, 0.0, 1.0, "slow", "0m", "Off", "RDC", 23.0}}),
    [](const auto& info) { return info.param.name; });

// Same point as NoMeasurementRange, but the text is kept. The whole output is compared, so an
// extra line or a missing newline fails too.
TEST(CalculationFailure, KeepsWhatTheModelPrinted) {
  testing::internal::CaptureStdout();
  EXPECT_FALSE(
      calculate({"QUORIN", "10R", 200.0, 0.0, 1.0, "slow", "0m", "Off", "RDC", 23.0}).defined);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "No measurement range identified!\n");
}

// Kt is 1 inside a window and otherwise grows by 0.1 per degree away from 23 °C: 35 °C gives 1 +
// 0.1 × 12 = 2.2 and 19 °C gives 1 + 0.1 × 4 = 1.4. The other factors stay those of kRowJ, so the
// accuracy scales by Kt alone.
TEST(Calculation, TemperatureOutsideTheWindowScalesTheAccuracy) {
  Settings cold = kRowJ, warm = kRowJ;
  cold.temperature = 19.0;  // Kt 1.4 against 2.2 at 35 °C: 1.492425 / 2.2 * 1.4
  warm.temperature = 30.0;  // Kt 1
  EXPECT_EQ(calculate(cold).imp_acc, 0.95);
  EXPECT_EQ(calculate(warm).imp_acc, 0.678);
}

// Calls share nothing writable, so overlapping calls answer exactly what single calls answer.
TEST(Calculation, OverlappingCallsAgreeWithSingleCalls) {
  // 2 models × 2 sources × 2 modes × 5 impedances × 4 frequencies make 160 points. Some have no
  // answer, such as 1e8 Ω at the 10R source, so failing calls overlap with succeeding ones.
  std::vector<Settings> points;
  for (const char* device : {"QUORIN", "PELKAR"}) {
    for (const char* source : {"100R", "10R"}) {
      for (const char* mode : {"AC", "RDC"}) {
        for (double z : {0.05, 1.0, 500.0, 2.8e7, 1e8}) {
          for (double f : {4.0, 1000.0, 250000.0, 2e6}) {
            points.push_back({device, source, z, f, 0.7, "fast", "1m", "Current", mode, 27.5});
          }
        }
      }
    }
  }
  std::vector<CalculationResult> expected;
  // One capture spans the single calls and the threads, because points without an answer may
  // print. The reference results are complete before a thread starts; after that, points and
  // expected are only read and need no lock.
  testing::internal::CaptureStdout();
  for (const Settings& s : points) expected.push_back(calculate(s));

  constexpr std::size_t kThreads = 8, kRounds = 50;
  // One counter per thread, sized before the threads start, so each thread writes only its own
  // element and the vector does not reallocate under them.
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < kThreads; ++t) {
    // t is copied because the loop goes on changing it while the thread runs. The other captures
    // are references, valid because the threads are joined before this scope ends.
    threads.emplace_back([&, t] {
      for (std::size_t round = 0; round < kRounds; ++round) {
        for (std::size_t i = 0; i < points.size(); ++i) {
          // The offset t puts the threads on different points at about the same time: thread 3
          // begins with point 3 and wraps round. Data shared between calls could go unnoticed if
          // they all had the same input.
          const CalculationResult r = calculate(points[(i + t) % points.size()]);
          const CalculationResult& e = expected[(i + t) % points.size()];
          // A NaN in a record would count as a mismatch even against itself, so records without an
          // answer must also hold figures that compare equal.
          if (r.defined != e.defined || r.imp_acc != e.imp_acc || r.abs_acc != e.abs_acc ||
              r.abs_pha != e.abs_pha || r.upper != e.upper || r.lower != e.lower ||
              r.pha_acc != e.pha_acc || r.abs_d != e.abs_d) {
            ++mismatches[t];
          }
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  testing::internal::GetCapturedStdout();
  for (std::size_t t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

struct ReactanceCase {
  const char* name;
  bool capacitor;
  double f;
  double value;
  const char* unit;
  double expected;
};

class Reactance : public testing::TestWithParam<ReactanceCase> {};

TEST_P(Reactance, MagnitudeInOhms) {
  const ReactanceCase& c = GetParam();
  const Api api;
  const double x =
      c.capacitor ? api.calc_imp_cap(c.f, c.value, c.unit) : api.calc_imp_ind(c.f, c.value, c.unit);
  EXPECT_EQ(x, c.expected);
}

// A capacitor gives 1 / (2π·f·C): 1000 Hz and 1e-6 F make 159.155 Ω. An inductor gives 2π·f·L:
// 1000 Hz and 0.001 H make 6.283 Ω. The sign of an input is dropped, and the unit text does not
// scale the value. Zero is a valid input for an inductor, with answer 0.0.
INSTANTIATE_TEST_SUITE_P(
    Components, Reactance,
    testing::Values(ReactanceCase{"Microfarad", true, 1000, 0.000001, "F", 159.155},
                    ReactanceCase{"HundredMicrofarad", true, 50, 0.0001, "F", 31.831},
                    ReactanceCase{"UnitIgnored", true, 50, 0.0001, "pF", 31.831},
                    ReactanceCase{"NegativeFrequency", true, -50, 0.0001, "", 31.831},
                    ReactanceCase{"Millihenry", false, 1000, 0.001, "H", 6.283},
                    ReactanceCase{"NegativeInductance", false, 1000, -0.001, "mH", 6.283},
                    ReactanceCase{"ZeroFrequency", false, 0, 0.001, "H", 0.0},
                    ReactanceCase{"ZeroInductance", false, 1000, 0, "H", 0.0}),
    [](const auto& info) { return info.param.name; });

// lower is the component value computed from imp_low, not the smaller of the two. For a capacitor
// it is the larger: 158 Ω gives 1.007 µF, 160.3 Ω gives 0.993 µF.
struct LimitsCase {
  const char* name;
  bool capacitor;
  double imp_low, imp_up;
  const char* unit;
  double pha_acc;
  double lower, upper;
};

class ComponentLimitsFromImpedance : public testing::TestWithParam<LimitsCase> {};

TEST_P(ComponentLimitsFromImpedance, InTheChosenUnit) {
  const LimitsCase& c = GetParam();
  const Api api;
  const ComponentLimits l = c.capacitor
                                ? api.calc_back_cap(1000, c.imp_low, c.imp_up, c.unit, c.pha_acc)
                                : api.calc_back_ind(1000, c.imp_low, c.imp_up, c.unit, c.pha_acc);
  EXPECT_EQ(l.lower, c.lower);
  EXPECT_EQ(l.upper, c.upper);
}

INSTANTIATE_TEST_SUITE_P(
    Units, ComponentLimitsFromImpedance,
    testing::Values(LimitsCase{"Microfarad", true, 158.0, 160.3, "\u00b5F", 0.1, 1.007, 0.993},
                    LimitsCase{"Nanofarad", true, 158.0, 160.3, "nF", 0.1, 1007.311, 992.858},
                    LimitsCase{"PicofaradNoPhase", true, 158.0, 160.3, "pF", 0, 1007309.766,
                               992856.788},
                    LimitsCase{"GreekMuIsNoUnit", true, 158.0, 160.3, "\u03bcF", 0.1,
                               1.0073113006268582e-06, 9.928583000564166e-07},
                    LimitsCase{"Millihenry", false, 6.2, 6.4, "mH", 0.1, 0.987, 1.019},
                    LimitsCase{"Microhenry", false, 6.2, 6.4, "\u00b5H", 0.1, 986.759, 1018.59},
                    LimitsCase{"WholeHenryRoundsOnly", false, 6.2, 6.4, "H", 0.1, 0.001, 0.001},
                    LimitsCase{"RightAngleInductance", false, 6.2, 6.4, "mH", 90, 0.0, 0.0}),
    [](const auto& info) { return info.param.name; });

// A capacitance has frequency, impedance and the cosine of the phase in its divisor; an inductance
// has only the frequency. In double arithmetic the cosine of 90° is about 6e-17, not 0, so
// comparing that raw cosine with zero would not make the right-angle calls throw.
TEST(ComponentValues, ZeroDivisorsFail) {
  const Api api;
  EXPECT_THROW(api.calc_imp_cap(0, 1e-6, "F"), calcmod::ZeroDivisionError);
  EXPECT_THROW(api.calc_imp_cap(1000, 0, "F"), calcmod::ZeroDivisionError);
  EXPECT_THROW(api.calc_back_cap(0, 158, 160, "nF", 0.1), calcmod::ZeroDivisionError);
  EXPECT_THROW(api.calc_back_cap(1000, 0, 160, "nF", 0.1), calcmod::ZeroDivisionError);
  EXPECT_THROW(api.calc_back_cap(1000, 158, 0, "nF", 0.1), calcmod::ZeroDivisionError);
  EXPECT_THROW(api.calc_back_cap(1000, 158, 160, "nF", 90), calcmod::ZeroDivisionError);
  EXPECT_THROW(api.calc_back_cap(1000, 158, 160, "nF", -90), calcmod::ZeroDivisionError);
  EXPECT_THROW(api.calc_back_ind(0, 6.2, 6.4, "mH", 0.1), calcmod::ZeroDivisionError);
}

// A divisor that is tiny but not zero is no zero division; the infinite quotient has its own error
// type.
TEST(ComponentValues, InfiniteResultIsAFailure) {
  const Api api;
  // The divisor underflows to a subnormal: 1 / 6e-320 is no reactance to show.
  EXPECT_THROW(api.calc_imp_cap(1e-200, 1e-120, "F"), calcmod::ValueError);
  // 2π × 1000 × 1e-320 is about 6e-317, and its reciprocal, about 1.6e316, exceeds the largest
  // double, about 1.8e308.
  EXPECT_THROW(api.calc_back_cap(1000, 1e-320, 160, "F", 0), calcmod::ValueError);
}

}  // namespace
}  // namespace app
