// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "calcmod/Format.h"

namespace calcmod {
namespace {

// Checks how doubles turn into text in each placeholder style and how they are rounded to a number
// of decimals. Tables of chosen values cover ties, signed zero, the ends of the double range and
// values that are not finite. A random run then compares roundHalfEven with the rounding that
// snprintf applies to the exact stored value.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// One number rendered by every placeholder style.
struct FormatCase {
  const char* name;
  double value;
  // The fewest digits that read back as the same double. Whole values keep ".0", and an exponent
  // appears from 1e16 upwards and below 0.0001.
  const char* shortest;   // "{}" / "%s"
  // Six significant digits without trailing zeros, so 123456.7 becomes 123457 and 1e6 already
  // becomes 1e+06.
  const char* general;    // "{:n}"
  // Cut toward zero, not rounded: -3.7 gives -3, and minus zero loses its sign. NaN and the
  // infinities stay words.
  const char* truncated;  // "%d"
  // An owned string, because the entry for the largest double is joined together at run time.
  std::string fixed;      // "%f"
};

class FormatHardCases : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatHardCases, RendersEveryStyle) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(formatShortest(c.value), c.shortest);
  EXPECT_EQ(formatGeneral(c.value), c.general);
  EXPECT_EQ(formatTruncated(c.value), c.truncated);
  EXPECT_EQ(formatFixed(c.value, 6), c.fixed);
}

// The largest double written out in full, 309 digits. It would overrun a buffer sized for ordinary
// numbers.
const char* const kMaxDigits =
    "17976931348623157081452742373170435679807056752584499659891747680315726078002853876058955"
    "86327668781715404589535143824642343213268894641827684675467035375169860499105765512820762"
    "45490090389328944075868508455133942304583236903222948165808559332123348274797826204144723"
    "168738177180919299881250404026184124858368";

INSTANTIATE_TEST_SUITE_P(
    Numbers, FormatHardCases,
    testing::Values(
        FormatCase{"Thousand", 1000.0, "1000.0", "1000", "1000", "1000.000000"},
        FormatCase{"SmallFraction", 0.097, "0.097", "0.097", "0", "0.097000"},
        FormatCase{"BelowFixedRange", 5e-05, "5e-05", "5e-05", "0", "0.000050"},
        FormatCase{"AtExponentRange", 1e16, "1e+16", "1e+16", "10000000000000000",
                   "10000000000000000.000000"},
        FormatCase{"JustBelowExponentRange", 1e15, "1000000000000000.0", "1e+15",
                   "1000000000000000", "1000000000000000.000000"},
        FormatCase{"LowestFixed", 0.0001, "0.0001", "0.0001", "0", "0.000100"},
        FormatCase{"TenMicro", 1e-05, "1e-05", "1e-05", "0", "0.000010"},
        FormatCase{"SixSignificant", 123456.7, "123456.7", "123457", "123456", "123456.700000"},
        FormatCase{"Mega", 1e6, "1000000.0", "1e+06", "1000000", "1000000.000000"},
        FormatCase{"TwentyMega", 2e7, "20000000.0", "2e+07", "20000000", "20000000.000000"},
        FormatCase{"Negative", -3.7, "-3.7", "-3.7", "-3", "-3.700000"},
        FormatCase{"NaN", kNaN, "nan", "nan", "nan", "nan"},
        FormatCase{"Infinity", kInf, "inf", "inf", "inf", "inf"},
        FormatCase{"MinusInfinity", -kInf, "-inf", "-inf", "-inf", "-inf"},
        FormatCase{"MinusZero", -0.0, "-0.0", "-0", "0", "-0.000000"},
        FormatCase{"InexactSum", 0.1 + 0.2, "0.30000000000000004", "0.3", "0", "0.300000"},
        FormatCase{"SmallestSubnormal", 5e-324, "5e-324", "4.94066e-324", "0", "0.000000"},
        FormatCase{"Largest", 1.7976931348623157e308, "1.7976931348623157e+308", "1.79769e+308",
                   kMaxDigits, std::string(kMaxDigits) + ".000000"}),
    [](const auto& info) { return info.param.name; });

TEST(FormatConstant, WholeTableConstantsHaveNoDecimalPart) {
  // A whole constant loses the ".0" that formatShortest would give it, while fractions and
  // exponent forms look the same in both.
  EXPECT_EQ(formatConstant(2), "2");
  EXPECT_EQ(formatConstant(10), "10");
  EXPECT_EQ(formatConstant(0), "0");
  EXPECT_EQ(formatConstant(0.05), "0.05");
  EXPECT_EQ(formatConstant(0.01), "0.01");
  EXPECT_EQ(formatConstant(1e16), "1e+16");
  EXPECT_EQ(formatConstant(5e-05), "5e-05");
}

TEST(FormatFixed, WidthAndDecimalsAsPrintf) {
  // The decimals come before the width, the reverse of their order in a printf pattern. The width
  // is a minimum: "0.050" has five characters and is not cut to four.
  EXPECT_EQ(formatFixed(0.05, 3, 4), "0.050");      // %4.3f
  EXPECT_EQ(formatFixed(0.00025, 4, 6), "0.0003");  // %6.4f, the stored value lies above the half
  EXPECT_EQ(formatFixed(1.5, 4, 8), "  1.5000");    // padded to the width
  EXPECT_EQ(formatFixed(0.0287, 4, 5), "0.0287");   // %5.4f
  EXPECT_EQ(formatFixed(0.125, 2), "0.12");         // exact half, to even
  EXPECT_EQ(formatFixed(1.0005, 3), "1.000");       // stored just below the half
}

struct RoundCase {
  const char* name;
  double value;
  int decimals;
  double expected;
};

class RoundHalfEven : public testing::TestWithParam<RoundCase> {};

TEST_P(RoundHalfEven, RoundsTheExactValue) {
  const RoundCase& c = GetParam();
  const double rounded = roundHalfEven(c.value, c.decimals);
  EXPECT_EQ(rounded, c.expected);
  // Minus zero compares equal to zero, so the sign needs its own check. Rounding -0.0004 to three
  // decimals must give -0.0.
  EXPECT_EQ(std::signbit(rounded), std::signbit(c.expected));
}

// What counts is the stored binary value, not the decimal as written. 2.675 is stored slightly
// below the half and gives 2.67, while 0.125 is stored exactly and goes to the even digit, 0.12.
// 4503599627370495.5 is the last double before 2^52 and so the largest with a fraction. From there
// on every double is whole and must come back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Values, RoundHalfEven,
    testing::Values(
        RoundCase{"ExactHalfDown", 0.125, 2, 0.12}, RoundCase{"ExactHalfUp", 0.375, 2, 0.38},
        RoundCase{"StoredBelowHalf", 999.1985, 3, 999.198},
        RoundCase{"StoredBelowHalfTwoDecimals", 2.675, 2, 2.67},
        RoundCase{"StoredBelowHalfNearOne", 1.0005, 3, 1.0},
        RoundCase{"StoredAboveHalf", 0.0005, 3, 0.001},
        RoundCase{"StoredAboveHalfToo", 0.0025, 3, 0.003},
        RoundCase{"StoredBelowHalfSmall", 0.285, 2, 0.28},
        RoundCase{"WholeHalfToEven", 2.5, 0, 2.0}, RoundCase{"NegativeHalfToEven", -2.5, 0, -2.0},
        RoundCase{"NegativeToMinusZero", -0.0004, 3, -0.0}, RoundCase{"Tiny", 1e-300, 3, 0.0},
        RoundCase{"LargeWithFraction", 123456789.0125, 3, 123456789.013},
        RoundCase{"LastFractionalHalf", 4503599627370495.5, 0, 4503599627370496.0},
        RoundCase{"TooLargeForAFraction", 1e300, 3, 1e300},
        RoundCase{"ImpedanceAccuracyOfRowJ", 1.492425, 3, 1.492},
        RoundCase{"FiveDecimals", 0.8550968960327778, 5, 0.8551}),
    [](const auto& info) { return info.param.name; });

// The fast path must agree with the exact decimal expansion (printf rounds that exactly) on values
// of every size, including the ones stored right next to a half.
TEST(RoundHalfEven, AgreesWithExactExpansion) {
  // A fixed seed, so that a failure can be repeated.
  std::mt19937_64 rng(20261218);
  std::uniform_real_distribution<double> mantissa(-10, 10);
  std::uniform_int_distribution<int> exponent(-8, 12);
  std::uniform_int_distribution<int> decimals(0, 6);
  // Values stay within about 1e13 in size, so the text with at most six decimals fits easily.
  std::array<char, 512> buf;
  for (int i = 0; i < 200000; ++i) {
    const int n = decimals(rng);
    double x = mantissa(rng) * std::pow(10.0, exponent(rng));
    if (i % 2 == 0) {
      // A decimal half at n digits, then its neighbours.
      x = (std::round(x * std::pow(10.0, n)) + 0.5) / std::pow(10.0, n);
      // Multiples of four step up to the next double and the other even turns step down, so both
      // sides of a half are tried.
      x = std::nextafter(x, (i % 4 == 0) ? kInf : -kInf);
    }
    std::snprintf(buf.data(), buf.size(), "%.*f", n, x);
    // Reading the text back gives the double nearest to the rounded decimal, which allows an exact
    // comparison.
    ASSERT_EQ(roundHalfEven(x, n), std::strtod(buf.data(), nullptr)) << x << " to " << n;
  }
}

TEST(RoundHalfEven, NonFiniteValuesStay) {
  // NaN is unequal to itself, so EXPECT_EQ could not be used here.
  EXPECT_TRUE(std::isnan(roundHalfEven(kNaN, 3)));
  EXPECT_EQ(roundHalfEven(kInf, 3), kInf);
  EXPECT_EQ(roundHalfEven(-kInf, 5), -kInf);
}

}  // namespace
}  // namespace calcmod
