// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "calcmod/Errors.h"
#include "calcmod/Sweep.h"

namespace calcmod {
namespace {

// Runs one parameterized body over three tables of calls to getMinMaxFrequencyForSweepSettings,
// split by source resistance: 10, 100 and values that are refused. A row holds the four arguments
// plus one of two outcomes, a frequency band or the full text of a ValueError, and the null or
// non-null message tells the body which outcome to check. A last plain test leaves the fourth
// argument out to pin its default. Many rows sit next to a limit and differ from a neighbour in
// one argument, so a change of a single table bound shows up as one named case.
struct SweepCase {
  const char* name;
  double voltage;
  double impedance;
  int r_source;
  bool generous;
  double min;  // hertz; both 0 when the call fails
  double max;
  const char* message;  // nullptr when the call answers
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name on failure;
// without it the struct would be dumped as raw bytes.
void PrintTo(const SweepCase& c, std::ostream* os) { *os << c.name; }

class SweepLimits : public testing::TestWithParam<SweepCase> {};

TEST_P(SweepLimits, AnswerTheWidestBandOfTheApplicableRowsOrSayWhyNot) {
  const SweepCase& c = GetParam();
  // The band is compared exactly, with no tolerance, so a limit that had picked up rounding error
  // on the way out would fail here.
  if (c.message == nullptr) {
    const auto [min, max] =
        getMinMaxFrequencyForSweepSettings(c.voltage, c.impedance, c.r_source, c.generous);
    EXPECT_EQ(min, c.min);
    EXPECT_EQ(max, c.max);
    return;
  }
  try {
    getMinMaxFrequencyForSweepSettings(c.voltage, c.impedance, c.r_source, c.generous);
    // Reached when the call returns normally. An exception of another type is not caught below,
    // and GoogleTest then reports it as a failure of the case.
    FAIL() << "no error";
  } catch (const ValueError& e) {
    // The whole text counts, including the order of the nested reasons and the way numbers are
    // written: an impedance of 500 appears as 500.0, while 47.5 stays as it is.
    EXPECT_STREQ(e.what(), c.message);
  }
}

constexpr bool kGenerous = true;
constexpr bool kStrict = false;

INSTANTIATE_TEST_SUITE_P(
    TenOhmSource, SweepLimits,
    testing::Values(
        SweepCase{"LowLevelBothBands", 0.5, 47.5, 10, kGenerous, 4, 1e6, nullptr},
        SweepCase{"AboveOneVoltLowBandOnly", 1.5, 47.5, 10, kGenerous, 4, 1e5, nullptr},
        SweepCase{"TwoVoltsInclusive", 2, 47.5, 10, kGenerous, 4, 1e5, nullptr},
        SweepCase{"AboveTwoVolts", 2.5, 47.5, 10, kGenerous, 0, 0,
                  "Could not resolve sweeppair: Resistance 47.5 not supported: Voltage 2.5 not "
                  "supported."},
        SweepCase{"SubOhmAtItsLowestLevel", 0.05, 0.5, 10, kGenerous, 4, 1e6, nullptr},
        SweepCase{"SubOhmBelowItsLowestLevel", 0.02, 0.5, 10, kGenerous, 0, 0,
                  "Could not resolve sweeppair: Resistance 0.5 not supported: Voltage 0.02 not "
                  "supported."},
        SweepCase{"LowestResistance", 0.5, 0.01, 10, kGenerous, 4, 1e6, nullptr},
        SweepCase{"LowestBandTakesTenMillivolts", 0.01, 0.1, 10, kStrict, 4, 1e6, nullptr},
        SweepCase{"BelowLowestResistance", 0.5, 0.0099, 10, kGenerous, 0, 0,
                  "Could not resolve sweeppair: Resistance 0.0099 not supported: Resistance "
                  "0.0099 falls below valid values"},
        SweepCase{"UpperLimitInNoRow", 0.5, 100.1, 10, kGenerous, 0, 0,
                  "Could not resolve sweeppair: Resistance 100.1 not supported: Voltage 0.5 not "
                  "supported."},
        SweepCase{"AboveUpperLimit", 0.5, 100.2, 10, kGenerous, 0, 0,
                  "Could not resolve sweeppair: Resistance 100.2 not supported: Resistance 100.2 "
                  "exceeds valid values"},
        SweepCase{"GenerousNotConsulted", 0.5, 47.5, 10, kStrict, 4, 1e6, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// The pairs of generous and strict rows show where the flag matters. At 1e4 ohms it moves the
// upper limit from 5e6 to 1e7, at 1e5 from 1e6 to 5e6, and at 1e6 with 0.02 V it decides between a
// band and an error; at 1e8 both answer 1e4. The 0.07 V row starts at 1e6 instead of 4, so the
// minimum has to come from the rows that apply and cannot be a constant.
INSTANTIATE_TEST_SUITE_P(
    HundredOhmSource, SweepLimits,
    testing::Values(
        SweepCase{"LowLevelGenerous", 0.5, 50.5, 100, kGenerous, 4, 1e7, nullptr},
        SweepCase{"LowLevelStrict", 0.5, 50.5, 100, kStrict, 4, 1e7, nullptr},
        SweepCase{"FiveVolts", 5, 50.5, 100, kGenerous, 4, 1e6, nullptr},
        SweepCase{"OnlyTheSecondLowRow", 0.07, 1.5, 100, kGenerous, 1e6, 5e6, nullptr},
        SweepCase{"TenKilohmGenerous", 0.5, 1e4, 100, kGenerous, 4, 1e7, nullptr},
        SweepCase{"TenKilohmStrict", 0.5, 1e4, 100, kStrict, 4, 5e6, nullptr},
        SweepCase{"HundredKilohmGenerous", 0.5, 1e5, 100, kGenerous, 4, 5e6, nullptr},
        SweepCase{"HundredKilohmStrict", 0.5, 1e5, 100, kStrict, 4, 1e6, nullptr},
        SweepCase{"OneMegohmLowLevelGenerous", 0.02, 1e6, 100, kGenerous, 4, 1e6, nullptr},
        SweepCase{"OneMegohmLowLevelStrict", 0.02, 1e6, 100, kStrict, 0, 0,
                  "Could not resolve sweeppair: Resistance 1000000.0 not supported: Voltage "
                  "0.02 not supported."},
        SweepCase{"OneMegohmBothIntervalsGenerous", 0.5, 1e6, 100, kGenerous, 4, 1e6, nullptr},
        SweepCase{"OneMegohmStrict", 0.5, 1e6, 100, kStrict, 4, 1e5, nullptr},
        SweepCase{"TenMegohmGenerous", 0.07, 1e7, 100, kGenerous, 4, 1e5, nullptr},
        SweepCase{"TenMegohmStrict", 0.07, 1e7, 100, kStrict, 0, 0,
                  "Could not resolve sweeppair: Resistance 10000000.0 not supported: Voltage "
                  "0.07 not supported."},
        SweepCase{"HundredMegohmGenerous", 0.5, 1e8, 100, kGenerous, 4, 1e4, nullptr},
        SweepCase{"HundredMegohmStrict", 0.5, 1e8, 100, kStrict, 4, 1e4, nullptr},
        SweepCase{"AboveHundredMegohm", 0.5, 100000001, 100, kGenerous, 0, 0,
                  "Could not resolve sweeppair: Resistance 100000001.0 not supported: "
                  "Resistance 100000001.0 exceeds valid values"},
        SweepCase{"BelowLowestResistance", 0.5, 0.05, 100, kGenerous, 0, 0,
                  "Could not resolve sweeppair: Resistance 0.05 not supported: Resistance 0.05 "
                  "falls below valid values"},
        SweepCase{"TwelveVolts", 12, 500, 100, kGenerous, 0, 0,
                  "Could not resolve sweeppair: Resistance 500.0 not supported: Voltage 12.0 "
                  "not supported."},
        SweepCase{"FiveMillivolts", 0.005, 500, 100, kStrict, 0, 0,
                  "Could not resolve sweeppair: Resistance 500.0 not supported: Voltage 0.005 "
                  "not supported."}),
    [](const auto& info) { return std::string(info.param.name); });

// The source is judged before the other arguments: 99 V with -1 ohm gives the same message as an
// ordinary point. Moving that check behind the resistance or voltage checks would change the text.
INSTANTIATE_TEST_SUITE_P(
    OtherSource, SweepLimits,
    testing::Values(SweepCase{"Fifty", 0.5, 0.5, 50, kGenerous, 0, 0,
                              "Could not resolve sweeppair: RSource 50 is not a valid setting."},
                    SweepCase{"FiftyWhateverTheOtherArguments", 99, -1, 50, kStrict, 0, 0,
                              "Could not resolve sweeppair: RSource 50 is not a valid setting."},
                    SweepCase{"Negative", 0.5, 50, -10, kGenerous, 0, 0,
                              "Could not resolve sweeppair: RSource -10 is not a valid setting."}),
    [](const auto& info) { return std::string(info.param.name); });

// 1e4 ohms is a point where the flag shows: generous gives 1e7 and strict 5e6, so a changed
// default fails here. The suite can share its name with the fixture because parameterized tests
// are registered under their instantiation prefix.
TEST(SweepLimits, GenerousByDefault) {
  EXPECT_EQ(getMinMaxFrequencyForSweepSettings(0.5, 1e4, 100), (std::pair<double, double>(4, 1e7)));
}

}  // namespace
}  // namespace calcmod
