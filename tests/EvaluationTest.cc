// SPDX-License-Identifier: MIT
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "calcmod/Diagnostics.h"
#include "calcmod/Errors.h"
#include "calcmod/Evaluation.h"

namespace calcmod {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;
using testing_support::LogCapture;

// Records the model's printed lines for the life of the object.
class PrintCapture {
 public:
  // The sink is a plain function without an object, so the recorded lines live in one static list
  // that all captures share. Clearing it here keeps lines of an earlier test out of this one.
  PrintCapture() : previous_(setPrintSink(&record)) { lines().clear(); }
  // Puts back the sink found at construction. Nested captures must therefore end in reverse order,
  // or a replaced sink would stay installed.
  ~PrintCapture() { setPrintSink(previous_); }
  PrintCapture(const PrintCapture&) = delete;
  PrintCapture& operator=(const PrintCapture&) = delete;
  static std::vector<std::string>& lines() {
    static std::vector<std::string> recorded;
    return recorded;
  }

 private:
  // Appends without a lock, so printing must stay on one thread while a capture is alive.
  static void record(std::string_view line) { lines().emplace_back(line); }
  PrintSink previous_;
};

// One call's arguments; the defaults are a point where the phase floor takes effect.
struct Point {
  // Cases name only the fields they change, by designated initializers. These must follow the
  // declaration order, so moving a field breaks the cases that name it.
  double z = 1000;
  double f = 1000;
  double v = 1;
  const char* r_source = "100R";
  const char* range = "1K";
  const char* speed = "slow";
  double temperature = 23;
  const char* cable = "0m";
  const char* bias = "Off";
  const char* device = "QUORIN";
  const char* mode = "AC";
  bool generous = false;
  bool useKf = true;
};

// The arguments go by position, and several neighbours share a type, so a swapped pair would still
// compile. The result is the accuracy as a fraction, then the phase in degrees.
std::pair<double, double> evaluate(const Point& p) {
  return getAccuracy(p.z, p.f, p.v, p.r_source, p.range, p.speed, p.temperature, p.cable, p.bias,
                     p.device, p.mode, p.generous, p.useKf);
}

struct AnswerCase {
  const char* name;
  Point point;
  // A fraction, not a percentage: 0.0008015 here is what the log line shows as 0.0801%.
  double fraction;
  double degrees;
  double tolerance;  // some figures are known to six significant digits only
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// case type. Failures then show the case's name instead of its raw contents.
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class AccuracyEvaluation : public testing::TestWithParam<AnswerCase> {};

TEST_P(AccuracyEvaluation, AnswersFractionAndDegrees) {
  const AnswerCase& c = GetParam();
  PrintCapture printed;
  const auto [fraction, degrees] = evaluate(c.point);
  // A tolerance of 0, as in the cases without a guarantee row, demands exact equality.
  EXPECT_NEAR(fraction, c.fraction, c.tolerance);
  EXPECT_NEAR(degrees, c.degrees, c.tolerance);
  // A point without a guarantee row answers zero silently, while an out-of-range combination
  // prints a line before it answers the same zero.
  EXPECT_THAT(printed.lines(), IsEmpty());
}

// Leaves room for rounding in the last bits only, since these expected figures are written with
// all their digits.
constexpr double kExact = 1e-15;
constexpr double kSixDigits = 5e-6;

// With Kf of 1.1443 the fraction is 0.00260659, without it 0.00231567. The ratio is only about
// 1.126, so the factor scales a part of the total and not the whole. The row lookup comes before
// the other settings are examined: a level of 20 would fail as 10.5 does in the failure cases, yet
// without a row the answer is plain zero. A model named "none" is accepted with the 10R source and
// in RDC mode.
INSTANTIATE_TEST_SUITE_P(
    Points, AccuracyEvaluation,
    testing::Values(AnswerCase{"PhaseFloor", {}, 0.0008015, 0.055, kExact},
                    AnswerCase{"FrequencyFactor",
                               {.z = 100, .f = 1e6, .range = "100R"},
                               0.00260659,
                               0.157158,
                               kSixDigits},
                    AnswerCase{"WithoutFrequencyFactor",
                               {.z = 100, .f = 1e6, .range = "100R", .useKf = false},
                               0.00231567,
                               0.140489,
                               kSixDigits},
                    AnswerCase{"NoGuaranteeRow", {.z = 5e7, .f = 5e4}, 0, 0, 0},
                    AnswerCase{"NoGuaranteeRowExaminesNothingElse",
                               {.z = 5e7, .f = 5e4, .v = 20, .speed = "turbo", .bias = "?"},
                               0,
                               0,
                               0},
                    AnswerCase{"TenOhmSourceIgnoresTheModel",
                               {.z = 50, .r_source = "10R", .range = "30R", .device = "none"},
                               0.00081,
                               0.055,
                               kExact},
                    AnswerCase{"GenerousRow",
                               {.z = 1e8, .range = "30MEG", .generous = true},
                               0.07050000001,
                               4.060704566488721,
                               1e-12},
                    AnswerCase{"DcCurrentBiasBelowOneKilohertz",
                               {.f = 500, .bias = "Current", .mode = "RDC"},
                               0.00530525,
                               0.31177970040785535,
                               kExact},
                    AnswerCase{"DcCurrentBiasFromOneKilohertz",
                               {.bias = "Current", .mode = "RDC"},
                               0.0023021,
                               0.13971188016314212,
                               kExact},
                    AnswerCase{"DcAtTheTopResistance",
                               {.z = 1e8, .range = "30MEG", .device = "none", .mode = "RDC"},
                               0.02550000001,
                               1.482394488400016,
                               kExact}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AccuracyEvaluation, WritesEachStepsDebugLine) {
  LogCapture log;
  evaluate({});
  const std::vector<std::string> lines = log.lines();
  // Texts are matched whole, including spelling and the degree sign, so a change to a message has
  // to be repeated here.
  EXPECT_THAT(lines, Contains("Using Kf (frequency coefficiant) of 1.0000"));
  EXPECT_THAT(lines, Contains("Calculated Phase Measurement Accuracy 0.0287\u00b0"));
  // The computed 0.0287 is raised to 0.03, and the final phase is 0.0550, so a further 0.025
  // degrees is added after the floor.
  EXPECT_THAT(lines, Contains("Calculated Phase Measurement Accuracy (0.0287\u00b0) below 0.03. "
                              "Using minimum of 0.03\u00b0."));
  // An assertion, because calling back() on an empty vector is undefined.
  ASSERT_FALSE(lines.empty());
  // Both results form one log entry with a line break inside it, and that entry comes last.
  EXPECT_EQ(lines.back(),
            "Absolute Impedance Accuracy: 0.0801%\nAbsolute Phase Accuracy: 0.0550\u00b0");
}

TEST(AccuracyEvaluation, WritesTheFrequencyFactorOnlyWhenItIsUsed) {
  LogCapture log;
  evaluate({.z = 100, .f = 1e6, .range = "100R"});
  EXPECT_THAT(log.lines(), Contains("Using Kf (frequency coefficiant) of 1.1443"));
  // The phase at this point is well above 0.03 degrees, so the line announcing the minimum must be
  // absent.
  EXPECT_THAT(log.lines(), Not(Contains(StartsWith("Calculated Phase Measurement Accuracy ("))));
  // A fresh capture, because the first one already holds a Kf line from the evaluation above and
  // would fail the negative check.
  LogCapture withoutKf;
  evaluate({.z = 100, .f = 1e6, .range = "100R", .useKf = false});
  EXPECT_THAT(withoutKf.lines(), Not(Contains(StartsWith("Using Kf"))));
}

struct OutOfRangeCase {
  const char* name;
  Point point;
  const char* printed;
};

void PrintTo(const OutOfRangeCase& c, std::ostream* os) { *os << c.name; }

class AccuracyEvaluationOutOfRange : public testing::TestWithParam<OutOfRangeCase> {};

TEST_P(AccuracyEvaluationOutOfRange, PrintsTheCombinationAndAnswersZero) {
  PrintCapture printed;
  EXPECT_EQ(evaluate(GetParam().point), (std::pair<double, double>(0, 0)));
  // ElementsAre demands exactly one printed line, so a message repeated by a second lookup would
  // fail as well.
  EXPECT_THAT(printed.lines(), ElementsAre(GetParam().printed));
}

// The two numbers are written in different styles. The impedance takes the shortest form with a
// decimal part, as 1000.0, and the frequency takes six significant digits, so 123456.7 appears as
// 123457 and 2e7 as 2e+07. The last case succeeds in the answer table once generous is set and the
// range is 30MEG.
INSTANTIATE_TEST_SUITE_P(
    Points, AccuracyEvaluationOutOfRange,
    testing::Values(
        OutOfRangeCase{"AboveTheTables",
                       {.f = 2e7},
                       "Measured impedance (1000.0) / frequency (2e+07) combination out of "
                       "range. Setting accuracy to 0."},
        OutOfRangeCase{"FrequencyInGeneralNotation",
                       {.z = 0.05, .f = 123456.7},
                       "Measured impedance (0.05) / frequency (123457) combination out of "
                       "range. Setting accuracy to 0."},
        OutOfRangeCase{"BelowFourHertz",
                       {.f = 3.9},
                       "Measured impedance (1000.0) / frequency (3.9) combination out of range. "
                       "Setting accuracy to 0."},
        OutOfRangeCase{"UnknownModel",
                       {.device = "other"},
                       "Measured impedance (1000.0) / frequency (1000) combination out of range. "
                       "Setting accuracy to 0."},
        OutOfRangeCase{"UnknownSource",
                       {.r_source = "1R"},
                       "Measured impedance (1000.0) / frequency (1000) combination out of range. "
                       "Setting accuracy to 0."},
        OutOfRangeCase{"GenerousStripWithoutGenerous",
                       {.z = 1e8},
                       "Measured impedance (100000000.0) / frequency (1000) combination out of "
                       "range. Setting accuracy to 0."}),
    [](const auto& info) { return std::string(info.param.name); });

// One value for each error class that the test catches, so that a case can state which one it
// expects.
enum class Kind { value, key, zeroDivision };

struct FailureCase {
  const char* name;
  Point point;
  Kind kind;
  const char* message;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class AccuracyEvaluationFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(AccuracyEvaluationFailure, PassesToTheCaller) {
  const FailureCase& c = GetParam();
  PrintCapture printed;
  try {
    evaluate(c.point);
    // FAIL returns from the test body, so the check on printed lines is not reached when nothing
    // was thrown.
    FAIL() << "no error";
  } catch (const ValueError& e) {
    EXPECT_EQ(c.kind, Kind::value);
    EXPECT_STREQ(e.what(), c.message);
  } catch (const KeyError& e) {
    EXPECT_EQ(c.kind, Kind::key);
    EXPECT_STREQ(e.what(), c.message);
  } catch (const ZeroDivisionError& e) {
    // Only the type is compared here, which is why the zero-division cases carry an empty message.
    EXPECT_EQ(c.kind, Kind::zeroDivision);
  }
  // A failure travels by exception alone. Nothing may be printed on the way, unlike the
  // out-of-range answer.
  EXPECT_THAT(printed.lines(), IsEmpty());
}

// The expected messages also fix the order of checks. With level 11 and speed "Slow" both wrong,
// the voltage error wins, so the level is examined before the speed. Settings match exactly,
// including case and blanks, and a missing key is reported in single quotes. In RDC mode 1e8 is
// still answered in the table above, while 100000001 is refused.
INSTANTIATE_TEST_SUITE_P(
    Settings, AccuracyEvaluationFailure,
    testing::Values(
        FailureCase{"LowerCaseMode",
                    {.mode = "ac"},
                    Kind::value,
                    R"(invalid mode given. Use "AC" or "RDC".)"},
        FailureCase{"DcAboveHundredMegohm",
                    {.z = 100000001, .mode = "RDC"},
                    Kind::value,
                    "RDC impedance out of range (>100MEG)."},
        FailureCase{
            "DcUnknownSource", {.r_source = "1R", .mode = "RDC"}, Kind::value, "Invalid range"},
        FailureCase{"LevelAboveTenVolts", {.v = 10.5}, Kind::value, "Invalid voltage given"},
        FailureCase{"SpeedInOtherCase", {.speed = "Slow"}, Kind::key, "'Slow'"},
        FailureCase{"CableWithBlank", {.cable = "0 m"}, Kind::key, "'0 m'"},
        FailureCase{"BiasInLowerCase", {.bias = "off"}, Kind::value, "Invalid bias given"},
        FailureCase{"LevelFailsBeforeSpeed",
                    {.v = 11, .speed = "Slow"},
                    Kind::value,
                    "Invalid voltage given"},
        FailureCase{"ZeroLevel", {.v = 0}, Kind::zeroDivision, ""},
        FailureCase{"DcZeroResistance", {.z = 0, .mode = "RDC"}, Kind::zeroDivision, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace calcmod
