// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <locale.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

#include "calcmod/NumberText.h"

namespace calcmod {
namespace {

// Tests the reading of decimal numbers from text at three levels. A table of NumberCase rows
// drives readNumber, which takes a grammar and a decimal shift and answers a double or nothing;
// numberLength is checked on numbers followed by other text; and fromChars is compared bit by bit
// with strtod on generated texts. The table pins the named edge cases, while the random run covers
// the rounding of many lengths and exponents.
struct NumberCase {
  const char* name;
  std::string text;
  NumberGrammar grammar;
  int shift;
  std::optional<double> expected;  // nothing: refused
};
// GoogleTest finds this overload by the argument's namespace and prints the case's name in its
// messages instead of the raw bytes of the struct.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }

constexpr auto kJson = NumberGrammar::json;
constexpr auto kPlain = NumberGrammar::plain;
// An optional without a value, the expected outcome for a text that must be refused.
constexpr std::optional<double> kRefused;

class ReadNumber : public testing::TestWithParam<NumberCase> {};

TEST_P(ReadNumber, AsTheNearestDoubleOrNothing) {
  const NumberCase& c = GetParam();
  const std::optional<double> value = readNumber(c.text, c.grammar, c.shift);
  // Stops the test on a disagreement, so that *c.expected below is read only when it holds a
  // value. The message shows the number that was read, or 0 if the text was refused.
  ASSERT_EQ(value.has_value(), c.expected.has_value()) << (value ? *value : 0.0);
  if (value) {
    EXPECT_EQ(*value, *c.expected);
    // Needed beside the comparison above, because -0.0 == 0.0 is true and a lost sign would pass.
    EXPECT_EQ(std::signbit(*value), std::signbit(*c.expected));
  }
}

// The shift is added to the decimal exponent: 4.7 with shift -6 is 4.7e-6. Results too large are
// refused, whereas those too small become a zero with the text's sign. 2e-324 lies below half the
// smallest subnormal, about 4.94e-324, so it rounds to zero, while 5e-324 rounds to that
// subnormal. In ManyDigits 400 ones are about 1.11e399, which e-399 brings back to 1.11.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReadNumber,
    testing::Values(
        NumberCase{"Integer", "42", kJson, 0, 42.0},
        NumberCase{"Fraction", "-0.125", kJson, 0, -0.125},
        NumberCase{"Exponent", "2.5E+3", kJson, 0, 2500.0},
        NumberCase{"ShiftJoinsTheExponent", "4.7", kPlain, -6, 4.7e-6},
        // The prefix is applied before the number is read: 3E308 alone would overflow.
        NumberCase{"ShiftBringsIntoRange", "3E308", kPlain, -9, 3e299},
        NumberCase{"ShiftTakesOutOfRange", "2e300", kPlain, 9, kRefused},
        NumberCase{"Overflow", "1e999", kJson, 0, kRefused},
        NumberCase{"RoundsToInfinity", "1.7976931348623159e308", kJson, 0, kRefused},
        NumberCase{"Largest", "1.7976931348623157e308", kJson, 0,
                   std::numeric_limits<double>::max()},
        NumberCase{"Underflow", "1e-400", kPlain, 0, 0.0},
        NumberCase{"UnderflowKeepsTheSign", "-1e-400", kPlain, 0, -0.0},
        NumberCase{"RoundsToZero", "2e-324", kJson, 0, 0.0},
        NumberCase{"Subnormal", "5e-324", kJson, 0, std::numeric_limits<double>::denorm_min()},
        // Exponents far beyond any integer type, with zero or with digits.
        NumberCase{"ZeroWithHugeExponent", "0e9223372036854775807", kPlain, 3, 0.0},
        NumberCase{"HugeExponent", "1e99999999999999999999999", kPlain, 0, kRefused},
        NumberCase{"HugeNegativeExponent", "1e-99999999999999999999999", kPlain, 0, 0.0},
        NumberCase{"ManyLeadingZeros", "0.000000000000000000000000000001e30", kPlain, 0, 1.0},
        NumberCase{"ManyDigits", std::string(400, '1') + "e-399", kPlain, 0, 1.1111111111111112},
        NumberCase{"PlainLeadingPoint", ".5", kPlain, 0, 0.5},
        NumberCase{"PlainTrailingPoint", "5.", kPlain, 0, 5.0},
        NumberCase{"PlainPlusSign", "+5", kPlain, 0, 5.0},
        NumberCase{"PlainLeadingZeros", "007", kPlain, 0, 7.0},
        NumberCase{"JsonLeadingPoint", ".5", kJson, 0, kRefused},
        NumberCase{"JsonTrailingPoint", "5.", kJson, 0, kRefused},
        NumberCase{"JsonPlusSign", "+5", kJson, 0, kRefused},
        NumberCase{"JsonLeadingZero", "07", kJson, 0, kRefused},
        NumberCase{"OnlyAPoint", ".", kPlain, 0, kRefused},
        NumberCase{"ExponentWithoutDigits", "1e", kPlain, 0, kRefused},
        NumberCase{"TwoSigns", "+-1", kPlain, 0, kRefused},
        NumberCase{"InfinityWord", "inf", kPlain, 0, kRefused},
        NumberCase{"NanWord", "nan", kPlain, 0, kRefused},
        NumberCase{"Hexadecimal", "0x10", kPlain, 0, kRefused},
        NumberCase{"Blank", " 1", kPlain, 0, kRefused},
        NumberCase{"Empty", "", kPlain, 0, kRefused}),
    [](const auto& info) { return std::string(info.param.name); });

// Only a prefix has to be a number here, unlike in readNumber, where trailing text makes the whole
// text refused. Sign, point and exponent count towards the length, so "-1.5e-3," gives 7, and 0
// means that no number starts the text.
TEST(NumberLength, TheLongestNumberAtTheStart) {
  EXPECT_EQ(numberLength("10kOhm", kPlain), 2u);
  EXPECT_EQ(numberLength("1e3k", kPlain), 3u);
  EXPECT_EQ(numberLength("1e", kPlain), 1u);  // the e is what follows
  EXPECT_EQ(numberLength("2.2meg", kPlain), 3u);
  EXPECT_EQ(numberLength("-1.5e-3,", kJson), 7u);
  EXPECT_EQ(numberLength("k", kPlain), 0u);
}

// fromChars against strtod in the C locale on random decimal texts around every magnitude, the
// subnormals and the halfway points of long mantissas included: the same double, and beyond
// the doubles' span the range reported where strtod answers inf or 0.
TEST(FromChars, TheDoubleStrtodReads) {
  // strtod takes its decimal point from the current locale; a locale object of its own keeps the
  // reference independent of the environment.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  std::uint64_t state = 20270103;
  const auto next = [&state](std::uint64_t below) {
    // A linear congruential step that wraps modulo 2^64, which is well defined for unsigned
    // integers. Its low bits repeat after short periods, so the result is drawn from the upper 31.
    // The fixed start gives the same texts in each run.
    state = state * 6364136223846793005u + 1442695040888963407u;
    return (state >> 33) % below;
  };
  std::size_t mismatches = 0;
  for (int i = 0; i < 200000; ++i) {
    std::string text = next(4) == 0 ? "-" : "";
    // Up to 17 digits in two thirds of the draws, up to 40 in the rest, where the digits exceed
    // what a double can tell apart and rounding has to look at the tail.
    const std::size_t digits = 1 + next(next(3) == 0 ? 40 : 17);
    for (std::size_t d = 0; d < digits; ++d) text += static_cast<char>('0' + next(10));
    // next(digits) is at most digits - 1, so at least one digit stays before the point: "-123"
    // with a draw of 2 becomes "-1.23". A draw of 0 leaves the point at the end.
    if (next(2) == 0) text.insert(text.size() - next(digits), ".");
    // Exponents run from -345 to 334, past both ends of the double range.
    if (next(4) != 0) text += "e" + std::to_string(static_cast<int>(next(680)) - 345);
    // A marker that shows whether fromChars left the value untouched on a range error.
    double value = -1;
    const auto [end, error] = fromChars(text.data(), text.data() + text.size(), value);
    // strtod sets errno on a range error but never clears it, so an old ERANGE would make a true
    // zero look like an underflow.
    errno = 0;
    const double expected = strtod_l(text.c_str(), nullptr, cLocale);
    const bool beyond = std::isinf(expected) || (expected == 0 && errno == ERANGE);
    const bool same =
        beyond ? error == std::errc::result_out_of_range && value == -1
               : error == std::errc() && end == text.data() + text.size() &&
                     std::bit_cast<std::uint64_t>(value) == std::bit_cast<std::uint64_t>(expected);
    // Each mismatch is counted, but only the first ten are printed, to keep a broken build's
    // output readable.
    if (!same && ++mismatches <= 10) ADD_FAILURE() << text << " read " << value;
  }
  EXPECT_EQ(mismatches, 0u);
}

}  // namespace
}  // namespace calcmod
