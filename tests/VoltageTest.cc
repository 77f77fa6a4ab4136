// SPDX-License-Identifier: MIT
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iterator>
#include <ostream>
#include <string>

#include "LogCapture.h"
#include "calcmod/Errors.h"
#include "calcmod/Voltage.h"

namespace calcmod {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing_support::LogCapture;

// Covers two tables of voltage ranges and the two functions built on them: a lookup that finds the
// first row for a source, impedance and frequency, and a point check that asks for an accuracy row
// first and a voltage row second. Expected rows are identified by name and voltage bounds, mostly
// at points on or just beside a table edge. The debug log acts as a second witness, because its
// last line shows which step of the check decided the answer.
TEST(VoltageTables, KeepTheirRowCountAndDefaultGuarantee) {
  EXPECT_EQ(std::size(voltage_ranges_100R), 14u);
  EXPECT_EQ(std::size(voltage_ranges_10R), 12u);
  for (const VoltageRange& row : voltage_ranges_100R) EXPECT_TRUE(row.guaranteed) << row.name;
  for (const VoltageRange& row : voltage_ranges_10R) EXPECT_TRUE(row.guaranteed) << row.name;
  // Seven values for an aggregate with one more member: the flag is filled from its default. The
  // tables depend on this too, so a new member placed before the flag would shift what such rows
  // mean.
  const VoltageRange built{"X", 1, 2, 3, 4, 5, 6};
  EXPECT_TRUE(built.guaranteed);
}

struct LookupCase {
  const char* name;
  const char* source;
  double z;
  double f;
  const char* row;  // nullptr: no range
  // Ignored when no row is expected, as is the upper voltage; such cases carry zeros.
  double voltage_l;
  double voltage_h;
};

void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }

class VoltageRangeLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(VoltageRangeLookup, AnswersTheFirstMatchingRowOrNone) {
  const LookupCase& c = GetParam();
  const auto row = getVoltageRange(c.source, c.z, c.f);
  if (c.row == nullptr) {
    // The streamed name is evaluated only if the expectation fails, which means a row exists, so
    // an empty result is not dereferenced.
    EXPECT_FALSE(row.has_value()) << row->get().name;
    return;
  }
  // Has to be an ASSERT: it leaves the test before the lines below read from an empty result.
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(row->get().name, c.row);
  EXPECT_EQ(row->get().voltage_l, c.voltage_l);
  EXPECT_EQ(row->get().voltage_h, c.voltage_h);
}

// Impedance ranges exclude their upper end, so 1e8 finds nothing, while frequency ranges include
// theirs: 1e6 is still row J and 1000001 is row M. Zero hertz has rows of its own and the rest
// start at 4, so 2 Hz falls in between and finds nothing. Row letters repeat across the tables: D
// means 0.05 to 10 V with 100R but 0.1 to 2 V with 10R, which is why the voltages are compared as
// well as the name.
INSTANTIATE_TEST_SUITE_P(
    Points, VoltageRangeLookup,
    testing::Values(LookupCase{"DcRow", "100R", 5, 0, "D", 0.05, 10},
                    LookupCase{"DcLowestImpedance", "100R", 0.1, 0, "E", 0.1, 10},
                    LookupCase{"DcBelowTable", "100R", 0.09, 0, nullptr, 0, 0},
                    LookupCase{"TopImpedanceExclusiveDc", "100R", 1e8, 0, nullptr, 0, 0},
                    LookupCase{"TopImpedanceExclusiveAc", "100R", 1e8, 1000, nullptr, 0, 0},
                    LookupCase{"BetweenDcAndFourHertz", "100R", 50, 2, nullptr, 0, 0},
                    LookupCase{"NegativeFrequency", "100R", 50, -1000, nullptr, 0, 0},
                    LookupCase{"ExactlyFourHertz", "100R", 50, 4, "J", 0.01, 10},
                    LookupCase{"UpperFrequencyInclusive", "100R", 50, 1e6, "J", 0.01, 10},
                    LookupCase{"JustAboveOneMegahertz", "100R", 50, 1000001, "M", 0.05, 2},
                    LookupCase{"JustAboveFiveMegahertz", "100R", 50, 5000001, "N", 0.1, 1},
                    LookupCase{"TopRowEndsBelowTenKilohm", "100R", 20000, 5000001, nullptr, 0, 0},
                    LookupCase{"HighImpedanceDc", "100R", 5e7, 0, "A", 0.1, 10},
                    LookupCase{"HighImpedanceFromFourHertz", "100R", 5e7, 4, "F", 0.1, 10},
                    LookupCase{"HighImpedanceTo10k", "100R", 5e7, 10000, "F", 0.1, 10},
                    LookupCase{"HighImpedanceAbove10k", "100R", 5e7, 10001, nullptr, 0, 0},
                    LookupCase{"HighestFrequency", "100R", 50, 1e7, "N", 0.1, 1},
                    LookupCase{"TenOhmSourceDcLowest", "10R", 0.01, 0, "D", 0.1, 2},
                    LookupCase{"TenOhmSourceBelowTable", "10R", 0.009, 0, nullptr, 0, 0},
                    LookupCase{"TenOhmSourceAboveTable", "10R", 100, 0, nullptr, 0, 0},
                    LookupCase{"TenOhmSourceAt100k", "10R", 50, 100000, "E", 0.01, 2},
                    LookupCase{"TenOhmSourceAbove100k", "10R", 50, 100001, "I", 0.01, 1},
                    LookupCase{"TenOhmSourceAt1M", "10R", 50, 1e6, "I", 0.01, 1},
                    LookupCase{"TenOhmSourceAbove1M", "10R", 50, 2e6, nullptr, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Bounds are written without trailing zeros, 10V and not 10.0V.
TEST(VoltageRangeLookup, WritesTheRowWithItsBoundsInShortestForm) {
  LogCapture log;
  getVoltageRange("100R", 500, 0);
  getVoltageRange("10R", 0.5, 1000);
  getVoltageRange("100R", 1e9, 1000);  // no range: nothing written
  EXPECT_THAT(log.lines(), ElementsAre("Identified voltage range: C: 0.01 to 10V",
                                       "Identified voltage range: G: 0.05 to 2V"));
}

TEST(VoltageRangeLookup, FailsForAnUnknownSource) {
  // Near misses of the two valid names: lower case and a leading space are not forgiven.
  for (const char* source : {"1R", "100r", "", " 10R"}) {
    try {
      getVoltageRange(source, 50, 1000);
      // Records the failure without leaving the function, so the remaining names are still tried;
      // FAIL would return at the first one.
      ADD_FAILURE() << "no error for " << source;
    } catch (const ValueError& e) {
      EXPECT_STREQ(e.what(), R"(Incorrect source impance given. Use "100R" or "10R".)");
    }
  }
}

struct CheckCase {
  const char* name;
  const char* source;
  double z;
  double f;
  double v;
  bool valid;
  const char* line;  // the check's own debug line, nullptr when valid
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class MeasurementPointCheck : public testing::TestWithParam<CheckCase> {};

TEST_P(MeasurementPointCheck, TestsAccuracyThenVoltage) {
  const CheckCase& c = GetParam();
  LogCapture log;
  EXPECT_EQ(isValidMeasurementPoint(c.z, c.f, c.v, "any", c.source), c.valid);
  const std::vector<std::string> lines = log.lines();
  // Calling back() on an empty vector is undefined, so the test must stop here if nothing was
  // logged.
  ASSERT_FALSE(lines.empty());
  // Only the last line is compared, since the steps before the verdict write lines too. For a
  // valid point the last line comes from the voltage lookup, which shows that the check adds none
  // of its own on success.
  if (c.line != nullptr) {
    EXPECT_EQ(lines.back(), c.line);
  } else {
    EXPECT_THAT(lines.back(), testing::StartsWith("Identified voltage range: "));
  }
}

// Both voltage bounds are inclusive: with 0.01 to 1 V, the two ends pass while 0.005 and 1.5 fail.
// A point without a voltage row is also reported as an invalid voltage, as at 5e7 ohms and 50 kHz,
// where an accuracy row exists. At 1e8 ohms neither table has a row and the accuracy message wins,
// because that step comes first. The frequency is cut to a whole number in the text, 3.9 becoming
// 3, while the impedance keeps its decimal.
INSTANTIATE_TEST_SUITE_P(
    Points, MeasurementPointCheck,
    testing::Values(
        CheckCase{"TenOhmSourceTopLevel", "10R", 50, 100001, 1, true, nullptr},
        CheckCase{"TenOhmSourceBottomLevel", "10R", 50, 100001, 0.01, true, nullptr},
        CheckCase{"TenOhmSourceAboveLevel", "10R", 50, 100001, 1.5, false,
                  "Measured impedance (50.0) / frequency (100001): invalid voltage!"},
        CheckCase{"TenOhmSourceBelowLevel", "10R", 50, 100001, 0.005, false,
                  "Measured impedance (50.0) / frequency (100001): invalid voltage!"},
        CheckCase{"QuorinTableAboveThreeHundredKilohertz", "100R", 500, 2e6, 1, true, nullptr},
        CheckCase{"FrequencyTruncatedInLine", "100R", 500, 1000.7, 20, false,
                  "Measured impedance (500.0) / frequency (1000): invalid voltage!"},
        CheckCase{"NoAccuracyRow", "100R", 1e8, 1000, 1, false,
                  "Measured impedance (100000000.0) / frequency (1000): Accuracy out of range!"},
        CheckCase{"BelowFourHertz", "10R", 0.5, 3.9, 1, false,
                  "Measured impedance (0.5) / frequency (3): Accuracy out of range!"},
        CheckCase{"NoGuaranteeRowCountsAsARange", "100R", 0.2, 2e6, 1, true, nullptr},
        CheckCase{"NoGuaranteeRowWithoutVoltageRow", "100R", 5e7, 5e4, 1, false,
                  "Measured impedance (50000000.0) / frequency (50000): invalid voltage!"},
        CheckCase{"GenerousStripIsOutside", "10R", 0.0096, 1000, 1, false,
                  "Measured impedance (0.0096) / frequency (1000): Accuracy out of range!"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MeasurementPointCheck, PassesTheSelectionsErrorForAnUnknownSource) {
  LogCapture log;
  try {
    // The fourth argument is a valid source name in the wrong place, so the error has to come from
    // the fifth. Its text differs from the one the voltage lookup gives for an unknown source, and
    // the empty log confirms that the check stopped before any row was found.
    isValidMeasurementPoint(50, 1000, 1, "100R", "1R");
    FAIL() << "no error";
  } catch (const ValueError& e) {
    EXPECT_STREQ(e.what(), R"(Invalid source impedance given. Use "10R" or "100R")");
  }
  EXPECT_THAT(log.lines(), IsEmpty());
}

}  // namespace
}  // namespace calcmod
