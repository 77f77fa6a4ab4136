// SPDX-License-Identifier: MIT
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "calcmod/Errors.h"
#include "calcmod/Ranges.h"

namespace calcmod {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing_support::LogCapture;

// One lookup and the row it must find. The model stands before z and f here but after them in the
// call to getAccuracyRange, so keep the two orders apart when adding cases.
struct SelectionCase {
  const char* name;
  const char* source;
  const char* model;
  double z;
  double f;
  bool generous;
  const char* row;  // nullptr: fails as out of range
  // Ignored when row is nullptr; those cases put 0 here. A 0 beside a named row is a real
  // expectation, as for rows P and U.
  double value;
};

class AccuracyRangeSelection : public testing::TestWithParam<SelectionCase> {};

TEST_P(AccuracyRangeSelection, TakesTheFirstMatchingRow) {
  const SelectionCase& c = GetParam();
  // A lookup outside the tables is reported by ValueError, not by a special row, so these cases
  // return before a row is read.
  if (c.row == nullptr) {
    EXPECT_THROW(getAccuracyRange(c.source, c.z, c.f, c.model, c.generous), ValueError);
    return;
  }
  const Accuracy& row = getAccuracyRange(c.source, c.z, c.f, c.model, c.generous);
  EXPECT_EQ(row.name, c.row);
  EXPECT_EQ(row.value, c.value);
}

// The nearest doubles above 1e5 and 3e5: neighbours there lie about 1.5e-11 and 5.8e-11 apart.
// They show that the upper frequency edge itself belongs to the row and the very next value does
// not.
constexpr double kJustAbove1e5 = 100000.00000000001;
constexpr double kJustAbove3e5 = 300000.00000000006;

// The impedance edges are closed below and open above: 1e7 is in A while 9999999 is in B, and 1e8
// is no longer in A. Frequency bands are closed above: 50 gives D and 50.5 gives I. The generous
// flag adds strips at the ends, so 1e8 finds AG, but 1.05e8 is outside again. Row P answers only
// where the main rows do not: 5e7 at 1e4 is A, at 5e4 it is P. The 10R source accepts the model
// "other". NaN must match no row.
INSTANTIATE_TEST_SUITE_P(
    Points, AccuracyRangeSelection,
    testing::Values(
        SelectionCase{"TenMegohmLowestOfA", "100R", "QUORIN", 1e7, 1000, false, "A", 2},
        SelectionCase{"JustBelowTenMegohmIsB", "100R", "QUORIN", 9999999, 1000, false, "B", 0.5},
        SelectionCase{"HundredMegohmOutside", "100R", "QUORIN", 1e8, 1000, false, nullptr, 0},
        SelectionCase{"HundredMegohmGenerous", "100R", "QUORIN", 1e8, 1000, true, "AG", 2},
        SelectionCase{"GenerousEdgeExclusive", "100R", "QUORIN", 1.05e8, 1000, true, nullptr, 0},
        SelectionCase{"FourHertzInLowestBand", "100R", "QUORIN", 1000, 4, false, "D", 0.2},
        SelectionCase{"BelowFourHertz", "100R", "QUORIN", 1000, 3.9, false, nullptr, 0},
        SelectionCase{"FiftyHertzClosedAbove", "100R", "QUORIN", 1000, 50, false, "D", 0.2},
        SelectionCase{"JustAboveFiftyHertz", "100R", "QUORIN", 1000, 50.5, false, "I", 0.1},
        SelectionCase{"HundredHertz", "100R", "QUORIN", 1000, 100, false, "I", 0.1},
        SelectionCase{"JustAboveHundredHertz", "100R", "QUORIN", 1000, 100.5, false, "J", 0.05},
        SelectionCase{"MainRowBeforeNoGuarantee", "100R", "QUORIN", 5e7, 1e4, false, "A", 2},
        SelectionCase{"NoGuaranteeRow", "100R", "QUORIN", 5e7, 5e4, false, "P", 0},
        SelectionCase{"NoGuaranteeUpperEdge", "100R", "QUORIN", 5e7, 1e5, false, "P", 0},
        SelectionCase{"BeyondNoGuarantee", "100R", "QUORIN", 5e7, kJustAbove1e5, false, nullptr, 0},
        SelectionCase{"NoGuaranteeLowImpedance", "100R", "QUORIN", 0.2, 2e6, false, "U", 0},
        SelectionCase{"PelkarEndsAt300k", "100R", "PELKAR", 0.2, 4e5, false, nullptr, 0},
        SelectionCase{"PelkarAt300k", "100R", "PELKAR", 0.2, 3e5, false, "G", 2},
        SelectionCase{"PelkarNoGuarantee", "100R", "PELKAR", 5e7, 3e5, false, "P", 0},
        SelectionCase{"PelkarBeyondNoGuarantee", "100R", "PELKAR", 5e7, kJustAbove3e5, false,
                      nullptr, 0},
        SelectionCase{"LowStripWithoutGenerous", "100R", "QUORIN", 0.097, 1000, false, nullptr, 0},
        SelectionCase{"LowStripGenerous", "100R", "QUORIN", 0.097, 1000, true, "GG", 2},
        SelectionCase{"TenOhmSourceTopEdge", "10R", "QUORIN", 100, 1000, false, nullptr, 0},
        SelectionCase{"TenOhmSourceTopGenerous", "10R", "QUORIN", 100, 1000, true, "GG", 0.05},
        SelectionCase{"TenOhmSourceLowStrip", "10R", "PELKAR", 0.0096, 1000, false, nullptr, 0},
        SelectionCase{"TenOhmSourceLowGenerous", "10R", "PELKAR", 0.0096, 1000, true, "DG", 2},
        SelectionCase{"TenOhmSourceBelowAll", "10R", "PELKAR", 0.005, 1000, true, nullptr, 0},
        SelectionCase{"TenOhmSourceAnyModel", "10R", "other", 50, 1000, false, "G", 0.05},
        SelectionCase{"NaNFrequency", "100R", "QUORIN", 1000,
                      std::numeric_limits<double>::quiet_NaN(), false, nullptr, 0}),
    [](const auto& info) { return info.param.name; });

struct MessageCase {
  const char* name;
  const char* source;
  const char* model;
  double z;
  double f;
  const char* message;
};

class AccuracyRangeFailure : public testing::TestWithParam<MessageCase> {};

TEST_P(AccuracyRangeFailure, NamesTheCause) {
  const MessageCase& c = GetParam();
  try {
    // The generous argument is left out, so the default is tested too: 1e8 must fail here,
    // although it finds AG when the flag is true.
    getAccuracyRange(c.source, c.z, c.f, c.model);
    // FAIL records the failure and returns from the test; it does not throw, so the handler below
    // cannot swallow it.
    FAIL() << "no failure";
  } catch (const ValueError& e) {
    EXPECT_STREQ(e.what(), c.message);
  }
}

// The messages fix the number formats. An impedance that is whole keeps ".0", so 1e8 prints as
// 100000000.0, while 5e-05 stays in exponent form. The frequency is cut toward zero: 3.9 prints as
// 3, and -3.7 as -3, where rounding down would give -4. Model names are case-sensitive, and
// "quorin" fails with the same text as an unknown source.
INSTANTIATE_TEST_SUITE_P(
    Messages, AccuracyRangeFailure,
    testing::Values(
        MessageCase{
            "WholeImpedanceKeepsPointZero", "100R", "QUORIN", 1e8, 1000,
            "Measured impedance (100000000.0) / frequency (1000) combination out of range!"},
        MessageCase{"FrequencyCutTowardZero", "100R", "QUORIN", 1000, 3.9,
                    "Measured impedance (1000.0) / frequency (3) combination out of range!"},
        MessageCase{"NegativeFrequency", "100R", "QUORIN", 1000, -3.7,
                    "Measured impedance (1000.0) / frequency (-3) combination out of range!"},
        MessageCase{"TinyImpedanceInExponentForm", "100R", "QUORIN", 5e-05, 1000000.7,
                    "Measured impedance (5e-05) / frequency (1000000) combination out of range!"},
        MessageCase{"UnknownModel", "100R", "quorin", 1000, 1000,
                    R"(Invalid source impedance given. Use "10R" or "100R")"},
        MessageCase{"UnknownSource", "1R", "QUORIN", 1000, 1000,
                    R"(Invalid source impedance given. Use "10R" or "100R")"}),
    [](const auto& info) { return info.param.name; });

TEST(AccuracyRangeDebugLines, NameTheTableAndRow) {
  LogCapture log;
  getAccuracyRange("100R", 1000, 1000, "QUORIN");
  getAccuracyRange("100R", 5e7, 1000, "QUORIN");
  getAccuracyRange("100R", 5e7, 5e4, "QUORIN");
  getAccuracyRange("100R", 5e7, 3e5, "PELKAR");
  getAccuracyRange("100R", 1e8, 1000, "PELKAR", true);
  getAccuracyRange("10R", 0.5, 1000, "QUORIN");
  // ElementsAre requires these lines in call order with none extra, so one lookup logs one line.
  // The texts differ in small ways that must be kept: the PELKAR line without guarantee has no
  // space before "(NO", and the 10R line names no model.
  EXPECT_THAT(
      log.lines(),
      ElementsAre("Identified Range (QUORIN): J (0.05%)", "Identified Range (QUORIN): A (2%)",
                  "Identified Range (QUORIN) (NO guaranteed accuracy!): P (0%)",
                  "Identified Range (PELKAR)(NO guaranteed accuracy!): P (0%)",
                  "Identified Range (PELKAR): AG (2%)", "Identified Range: B (0.2%)"));
}

TEST(AccuracyRangeDebugLines, HiddenByDefaultLevel) {
  // The same lookup as the first one above leaves no line once the capture is at info level, so
  // the range lines must be logged below info.
  LogCapture log(spdlog::level::info);
  getAccuracyRange("100R", 1000, 1000, "QUORIN");
  EXPECT_THAT(log.lines(), IsEmpty());
}

// The holding list gives every row that contains z, in the order returned; selected is the single
// one chosen from them.
struct MeasurementCase {
  const char* name;
  const char* source;
  double z;
  std::vector<std::string> holding;
  const char* selected;  // nullptr: none holds z
};

class MeasurementRanges : public testing::TestWithParam<MeasurementCase> {};

TEST_P(MeasurementRanges, ListAndSelect) {
  const MeasurementCase& c = GetParam();
  // Capture has to begin before the first lookup, because listing prints a line too when nothing
  // holds z. GoogleTest allows one stdout capture at a time, so each path below must end it with
  // GetCapturedStdout.
  testing::internal::CaptureStdout();
  std::vector<std::string> names;
  for (const Range* row : getMeasurementRanges(c.source, c.z)) names.emplace_back(row->name);
  EXPECT_EQ(names, c.holding);
  if (c.selected != nullptr) {
    EXPECT_EQ(getMeasurementRange(c.source, c.z).name, c.selected);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    return;
  }
  try {
    getMeasurementRange(c.source, c.z);
    // ADD_FAILURE lets the test go on to the end of the capture below. FAIL would return here and
    // leave stdout captured for the tests that follow.
    ADD_FAILURE() << "no failure";
  } catch (const ValueError& e) {
    EXPECT_STREQ(e.what(), "Undefined Measurement Range!");
  }
  // The line appears twice because both calls print it: the listing that returned no rows, and the
  // selection before it throws.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "No measurement range identified!\nNo measurement range identified!\n");
}

// For 100R the second row of the list wins when several hold z: 3.3 takes 10R from {3R, 10R}, and
// 2.8e7 takes the middle of three. For 10R the first wins, so 0.3 takes 0.3R from {0.3R, 1R}. At
// 5e7 the 10MEG row no longer holds z though its neighbours do. The top edge 1e8 is still inside,
// and 100000000.1 is not.
INSTANTIATE_TEST_SUITE_P(
    Impedances, MeasurementRanges,
    testing::Values(MeasurementCase{"LowestOf100R", "100R", 0.1, {"3R"}, "3R"},
                    MeasurementCase{"OverlapTakesHigher", "100R", 3.3, {"3R", "10R"}, "10R"},
                    MeasurementCase{"OverlapAt280", "100R", 280, {"100R", "300R"}, "300R"},
                    MeasurementCase{"OverlapAtMegohms", "100R", 2.7e6, {"1MEG", "3MEG"}, "3MEG"},
                    MeasurementCase{"WideThreeMeg", "100R", 5e6, {"3MEG"}, "3MEG"},
                    MeasurementCase{"TenMegStartsAt9_9", "100R", 9.9e6, {"3MEG", "10MEG"}, "10MEG"},
                    MeasurementCase{
                        "ThreeHoldTakesMiddle", "100R", 2.8e7, {"3MEG", "10MEG", "30MEG"}, "10MEG"},
                    MeasurementCase{"FiftyMeg", "100R", 5e7, {"3MEG", "30MEG"}, "30MEG"},
                    MeasurementCase{"TopOf100R", "100R", 1e8, {"3MEG", "30MEG"}, "30MEG"},
                    MeasurementCase{"Below100R", "100R", 0.09, {}, nullptr},
                    MeasurementCase{"Above100R", "100R", 100000000.1, {}, nullptr},
                    MeasurementCase{"OverlapTakesLowerFor10R", "10R", 0.3, {"0.3R", "1R"}, "0.3R"},
                    MeasurementCase{"OneOhm10R", "10R", 1, {"1R", "10R"}, "1R"},
                    MeasurementCase{"TwentyEight10R", "10R", 28, {"10R", "30R"}, "10R"},
                    MeasurementCase{"TopOf10R", "10R", 105, {"30R"}, "30R"},
                    MeasurementCase{"Below10R", "10R", 0.009, {}, nullptr},
                    MeasurementCase{"Above10R", "10R", 200, {}, nullptr}),
    [](const auto& info) { return info.param.name; });

// An unknown source is told apart from an impedance outside the rows: the message differs and
// nothing is printed before the throw.
TEST(MeasurementRanges, UnknownSourceFailsWithoutPrinting) {
  testing::internal::CaptureStdout();
  try {
    getMeasurementRange("1K", 1000);
    ADD_FAILURE() << "no failure";
  } catch (const ValueError& e) {
    EXPECT_STREQ(e.what(), "invalid source impedance");
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// Row counts catch a row lost or added by an edit that no selection case happens to touch. The two
// models differ in the tables without guarantee, with 6 rows against 4.
TEST(Tables, RowCountsAndOrder) {
  EXPECT_EQ(std::size(accuracy_ranges_100R), 15u);
  EXPECT_EQ(std::size(accuracy_ranges_100R_generous), 2u);
  EXPECT_EQ(std::size(accuracy_ranges_100R_abng), 6u);
  EXPECT_EQ(std::size(accuracy_ranges_100R_PELKAR), 15u);
  EXPECT_EQ(std::size(accuracy_ranges_100R_PELKAR_generous), 2u);
  EXPECT_EQ(std::size(accuracy_ranges_100R_PELKAR_abng), 4u);
  EXPECT_EQ(std::size(accuracy_ranges_10R), 9u);
  EXPECT_EQ(std::size(accuracy_ranges_10R_generous), 6u);
  EXPECT_EQ(std::size(r100_ranges), 14u);
  EXPECT_EQ(std::size(r10_ranges), 4u);
}

}  // namespace
}  // namespace calcmod
