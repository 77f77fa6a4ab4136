// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <ostream>
#include <string>

#include "calcmod/Designations.h"
#include "calcmod/Errors.h"
#include "calcmod/Ranges.h"

namespace calcmod {
namespace {

// Checks the conversions between range names such as 10K and their values in ohms, and that the
// lists of nominal values agree with the range tables entry by entry. RangeToFloat replaces the
// suffix by an exponent and reads what is left as a number, or throws a ValueError. FloatToRange
// picks a unit band first and rounds afterwards, so the two undo each other only on nominal
// values.
TEST(RangesAvailable, ListTheNominalValueOfEachMeasurementRange) {
  // The loops below index both arrays with the same i, so unequal sizes must stop the test here.
  ASSERT_EQ(std::size(r10_ranges_available), std::size(r10_ranges));
  ASSERT_EQ(std::size(r100_ranges_available), std::size(r100_ranges));
  for (std::size_t i = 0; i < std::size(r10_ranges); ++i) {
    EXPECT_EQ(FloatToRange(r10_ranges_available[i]), r10_ranges[i].name) << i;
    EXPECT_EQ(RangeToFloat(r10_ranges[i].name), r10_ranges_available[i]) << i;
  }
  for (std::size_t i = 0; i < std::size(r100_ranges); ++i) {
    EXPECT_EQ(FloatToRange(r100_ranges_available[i]), r100_ranges[i].name) << i;
    EXPECT_EQ(RangeToFloat(r100_ranges[i].name), r100_ranges_available[i]) << i;
  }
  EXPECT_EQ(r10_ranges_available[0], 0.3);
  EXPECT_EQ(r100_ranges_available[13], 30000000);
}

struct ReadCase {
  const char* name;
  const char* text;
  double expected;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class RangeToFloatReads : public testing::TestWithParam<ReadCase> {};

TEST_P(RangeToFloatReads, TheNumberLeftAfterTheReplacements) {
  EXPECT_EQ(RangeToFloat(GetParam().text), GetParam().expected);
}

// K acts as e3, MEG as e6 and R as nothing, wherever they stand. So 4K7 becomes 4e37 and 1R5
// becomes 15, not 4700 and 1.5. A number too small for a double reads as 0, while one too large is
// an error in the table below.
INSTANTIATE_TEST_SUITE_P(
    Designations, RangeToFloatReads,
    testing::Values(ReadCase{"FractionalOhms", "0.3R", 0.3}, ReadCase{"Ohms", "470R", 470},
                    ReadCase{"Kilohms", "10K", 10000}, ReadCase{"FractionalKilohms", "1.5K", 1500},
                    ReadCase{"Megohms", "30MEG", 30000000},
                    ReadCase{"FractionalMegohms", "2.2MEG", 2200000},
                    ReadCase{"PlainNumber", "1000", 1000}, ReadCase{"PlainExponent", "2.2e3", 2200},
                    ReadCase{"LetterBetweenDigitsIsAnExponent", "4K7", 4e37},
                    ReadCase{"RBetweenDigitsIsDropped", "1R5", 15},
                    ReadCase{"SurroundingWhiteSpace", " 10K ", 10000},
                    ReadCase{"Negative", "-1K", -1000}, ReadCase{"PlusSign", "+3R", 3},
                    ReadCase{"PointZero", "1.0R", 1}, ReadCase{"LeadingPoint", ".5K", 500},
                    ReadCase{"Underflow", "1e-400", 0.0},
                    ReadCase{"ZeroWithHugeExponent", "0e9223372036854775807R", 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

struct RejectCase {
  const char* name;
  const char* text;
};

void PrintTo(const RejectCase& c, std::ostream* os) { *os << c.name; }

class RangeToFloatRejects : public testing::TestWithParam<RejectCase> {};

TEST_P(RangeToFloatRejects, WithAValueErrorNamingTheText) {
  const std::string text = GetParam().text;
  try {
    RangeToFloat(text);
    FAIL() << "no error for " << text;
  } catch (const ValueError& e) {
    // The message quotes the text as it was given, not the form it has after the replacements.
    EXPECT_EQ(std::string(e.what()), "Invalid range designation \"" + text + "\"");
  }
}

// Words and forms that common number parsers accept, such as inf, nan and 0x10, are refused.
// Spaces are allowed around the text but not before the suffix, and 1KMEG fails because it would
// have two exponents.
INSTANTIATE_TEST_SUITE_P(
    NotANumber, RangeToFloatRejects,
    testing::Values(RejectCase{"Empty", ""}, RejectCase{"OnlyR", "R"},
                    RejectCase{"LowerCaseKilo", "10k"}, RejectCase{"LowerCaseMeg", "1meg"},
                    RejectCase{"LoneM", "1M"}, RejectCase{"SpaceBeforeSuffix", "10 K"},
                    RejectCase{"TwoSuffixes", "1KMEG"}, RejectCase{"OtherCharacter", "10Ω"},
                    RejectCase{"Underscore", "1_000"}, RejectCase{"InfinityWord", "inf"},
                    RejectCase{"NanWord", "nan"}, RejectCase{"TwoSigns", "+-1K"},
                    RejectCase{"ExponentWithoutDigits", "1e"}, RejectCase{"Hexadecimal", "0x10"},
                    RejectCase{"Overflow", "1e999"},
                    RejectCase{"HugeExponent", "1e9223372036854775807"},
                    RejectCase{"OnlyAPoint", ".R"}),
    [](const auto& info) { return std::string(info.param.name); });

struct WriteCase {
  const char* name;
  double value;
  const char* expected;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class FloatToRangeWrites : public testing::TestWithParam<WriteCase> {};

TEST_P(FloatToRangeWrites, TheFirstBandWhoseTestHolds) {
  EXPECT_EQ(FloatToRange(GetParam().value), GetParam().expected);
}

// Ties go to the even digit: 0.25 is exact and gives 0.2, but 0.35 is stored just below its half
// and 0.45 just above. The band is chosen by upper limits alone, so -5 lands in the lowest one;
// NaN fails every comparison and falls through to the last. As rounding comes later, 999.5 stays
// in ohms and becomes 1000R.
INSTANTIATE_TEST_SUITE_P(
    Values, FloatToRangeWrites,
    testing::Values(
        WriteCase{"Zero", 0, "0.0R"}, WriteCase{"ExactHalfToEven", 0.25, "0.2R"},
        WriteCase{"StoredBelowHalf", 0.35, "0.3R"}, WriteCase{"StoredAboveHalf", 0.45, "0.5R"},
        WriteCase{"BandChosenBeforeRounding", 0.96, "1.0R"},
        WriteCase{"TwoAndAHalfToEven", 2.5, "2R"}, WriteCase{"ThreeAndAHalfToEven", 3.5, "4R"},
        WriteCase{"CarriesPast999", 999.5, "1000R"}, WriteCase{"OneAndAHalfKilohm", 1500, "2K"},
        WriteCase{"TwoAndAHalfKilohm", 2500, "2K"}, WriteCase{"CarriesPast999K", 999999, "1000K"},
        WriteCase{"Megohms", 25000000, "25MEG"}, WriteCase{"NoBandAboveMegohms", 1e9, "1000MEG"},
        WriteCase{"NegativeInLowestBand", -5, "-5.0R"},
        WriteCase{"NotANumberInLastBand", std::numeric_limits<double>::quiet_NaN(), "nanMEG"}),
    [](const auto& info) { return std::string(info.param.name); });

// 0.96 is written as 1.0R and returns as 1, which is then written without the decimal as 1R. 1500
// is written as 2K and returns as 2000, so a value that is not nominal is lost for good.
TEST(RangeConversions, UndoEachOtherOnlyOnNominalValues) {
  EXPECT_EQ(RangeToFloat(FloatToRange(0.96)), 1.0);
  EXPECT_EQ(FloatToRange(RangeToFloat("1.0R")), "1R");
  EXPECT_EQ(RangeToFloat(FloatToRange(1500)), 2000.0);
}

}  // namespace
}  // namespace calcmod
