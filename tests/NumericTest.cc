// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "app/Api.h"

namespace app {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

struct TextCase {
  const char* name;
  const char* text;
  std::optional<double> expected;  // nullopt: does not convert
};

class NumericText : public testing::TestWithParam<TextCase> {};

TEST_P(NumericText, ReadsOnlyPlainNumbers) {
  const TextCase& c = GetParam();
  // No row expects this value, so a conversion that reports success without writing its result
  // fails the comparison.
  double out = -12345;
  const bool ok = Numeric(c.text).toDouble(out);
  // Ends the test on a mismatch; c.expected is dereferenced below only when it holds a value.
  ASSERT_EQ(ok, c.expected.has_value());
  if (ok) {
    EXPECT_EQ(out, *c.expected);
  }
}

// A number too large is not refused: "1e400" converts to infinity and "1e-400" to zero.
INSTANTIATE_TEST_SUITE_P(
    Texts, NumericText,
    testing::Values(
        TextCase{"Integer", "500", 500.0}, TextCase{"Decimal", "0.5", 0.5},
        TextCase{"LeadingPoint", ".5", 0.5}, TextCase{"TrailingPoint", "5.", 5.0},
        TextCase{"Exponent", "1e4", 10000.0}, TextCase{"SignedExponent", "2.5E-3", 0.0025},
        TextCase{"PlusSign", "+7", 7.0}, TextCase{"MinusSign", "-7", -7.0},
        TextCase{"Whitespace", " \t10000\n ", 10000.0}, TextCase{"Overflow", "1e400", kInf},
        TextCase{"Underflow", "1e-400", 0.0}, TextCase{"Infinity", "inf", kInf},
        TextCase{"InfinityWord", "-Infinity", -kInf},
        TextCase{"UnitAppended", "500R", std::nullopt},
        TextCase{"PrefixAppended", "10k", std::nullopt}, TextCase{"Empty", "", std::nullopt},
        TextCase{"Blank", "   ", std::nullopt}, TextCase{"LonePoint", ".", std::nullopt},
        TextCase{"ExponentWithoutDigits", "1e", std::nullopt},
        TextCase{"Underscore", "1_000", std::nullopt}, TextCase{"Hex", "0x10", std::nullopt},
        TextCase{"Comma", "0,5", std::nullopt}, TextCase{"TwoSigns", "--5", std::nullopt},
        TextCase{"InnerSpace", "5 0", std::nullopt}, TextCase{"SignAfterPlus", "+-5", std::nullopt},
        TextCase{"PlusAfterSign", "-+5", std::nullopt},
        TextCase{"NotANumberWithPayload", "nan(1)", std::nullopt},
        TextCase{"HexFloat", "0x1p3", std::nullopt},
        TextCase{"PartOfAWord", "infinit", std::nullopt},
        TextCase{"TwoExponents", "1e5e5", std::nullopt},
        TextCase{"TwoPoints", "1.5.5", std::nullopt},
        TextCase{"LongDigits", "000000000000000000001234.5000000000000000000", 1234.5},
        TextCase{"PlusInfinity", "+INF", kInf}, TextCase{"Subnormal", "4.9e-324", 4.9e-324}),
    [](const auto& info) { return info.param.name; });

// Kept out of the table because NaN equals nothing, itself included, so the exact comparison there
// would fail.
TEST(NumericText, NotANumberWord) {
  double out = 0;
  ASSERT_TRUE(Numeric("nan").toDouble(out));
  EXPECT_TRUE(std::isnan(out));
  ASSERT_TRUE(Numeric("NaN").toDouble(out));
  EXPECT_TRUE(std::isnan(out));
}

TEST(NumericValue, NumbersPassAndInvalidNeverConverts) {
  double out = 0;
  ASSERT_TRUE(Numeric(0.25).toDouble(out));
  EXPECT_EQ(out, 0.25);
  EXPECT_FALSE(Numeric::invalid().toDouble(out));
}

}  // namespace
}  // namespace app
