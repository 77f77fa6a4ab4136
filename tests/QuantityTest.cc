// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "Quantity.h"

namespace cli {
namespace {

// These are the spellings parseQuantity may accept after the number and prefix. The escape is the
// Greek capital omega, used by the GreekOmega case, and the lower-case "ohm" is what lets "5mohm"
// read as 0.005.
constexpr std::string_view kOhm[] = {"Ohms", "Ohm", "ohm", "\u03a9"};
constexpr std::string_view kHertz[] = {"Hz"};

// The name becomes part of the test's name, so it must be unique in its table and hold only
// letters, digits or underscores.
struct QuantityCase {
  const char* name;
  const char* text;
  double expected;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const QuantityCase& c, std::ostream* os) { *os << c.name; }

class QuantityReads : public testing::TestWithParam<QuantityCase> {};

TEST_P(QuantityReads, NumberPrefixAndUnit) {
  const auto value = parseQuantity(GetParam().text, kOhm);
  // The assertion ends the test on an empty result, so the dereference below is reached only with
  // a value.
  ASSERT_TRUE(value.has_value()) << GetParam().text;
  // Equality is exact: "4.7u" must give the same double as the literal 4.7e-6. Reading 4.7 first
  // and scaling it afterwards would round twice and could miss it by one step.
  EXPECT_EQ(*value, GetParam().expected);
}

// Case matters between "m" (500m is 0.5) and "M" (1M is 1e6), but not for "k" or "meg". 3e308
// alone exceeds the largest double, about 1.8e308, yet with "n" the exponent is 308 - 9 = 299. The
// zero case carries the largest signed 64-bit exponent, to which the 3 of "k" cannot be added
// without overflow.
INSTANTIATE_TEST_SUITE_P(
    Texts, QuantityReads,
    testing::Values(
        QuantityCase{"Plain", "500", 500}, QuantityCase{"Fraction", "0.5", 0.5},
        QuantityCase{"Exponent", "1e3", 1000}, QuantityCase{"Negative", "-3", -3},
        QuantityCase{"Kilo", "10k", 10000}, QuantityCase{"CapitalKilo", "10K", 10000},
        QuantityCase{"Micro", "4.7u", 4.7e-6}, QuantityCase{"MicroSign", "4.7\u00b5", 4.7e-6},
        QuantityCase{"Milli", "500m", 0.5}, QuantityCase{"Mega", "1M", 1e6},
        QuantityCase{"Meg", "2.2meg", 2.2e6}, QuantityCase{"MegCapitals", "3MEG", 3e6},
        QuantityCase{"Nano", "100n", 1e-7}, QuantityCase{"Pico", "22p", 22e-12},
        QuantityCase{"Femto", "3f", 3e-15}, QuantityCase{"Giga", "1G", 1e9},
        QuantityCase{"Tera", "2T", 2e12}, QuantityCase{"Unit", "10kOhm", 10000},
        QuantityCase{"UnitAlone", "47Ohms", 47}, QuantityCase{"MilliAndUnit", "5mohm", 0.005},
        QuantityCase{"GreekOmega", "1k\u03a9", 1000},
        QuantityCase{"SpaceBeforePrefix", "1 k", 1000},
        QuantityCase{"ExponentAndPrefix", "1e3k", 1e6}, QuantityCase{"SurroundingSpace", " 2 ", 2},
        // The prefix joins the exponent before the number is read.
        QuantityCase{"InRangeOnlyWithThePrefix", "3E308n", 3e299},
        QuantityCase{"ZeroWithTheLargestExponent", "0e9223372036854775807k", 0},
        QuantityCase{"Underflow", "1e-400", 0}, QuantityCase{"LeadingPoint", ".5k", 500}),
    [](const auto& info) { return std::string(info.param.name); });

struct RejectCase {
  const char* name;
  const char* text;
};
void PrintTo(const RejectCase& c, std::ostream* os) { *os << c.name; }

class QuantityRejects : public testing::TestWithParam<RejectCase> {};

TEST_P(QuantityRejects, WhatIsNoQuantity) {
  EXPECT_FALSE(parseQuantity(GetParam().text, kOhm).has_value()) << GetParam().text;
}

// "inf" and "nan" are here because the standard number readers take them. 1e308k would be 1e311
// and 1e305T would be 1e317, both beyond a double. With the 19-digit exponent, a sum that wrapped
// to a negative value would turn the overflow into 0 instead of a rejection.
INSTANTIATE_TEST_SUITE_P(
    Texts, QuantityRejects,
    testing::Values(RejectCase{"Empty", ""}, RejectCase{"OnlyAPrefix", "k"},
                    RejectCase{"DoublePrefix", "10kk"}, RejectCase{"UnknownPrefix", "10x"},
                    RejectCase{"OtherUnit", "10kHz"}, RejectCase{"Infinity", "inf"},
                    RejectCase{"NotANumber", "nan"}, RejectCase{"Overflow", "1e308k"},
                    RejectCase{"TwoSigns", "--1"}, RejectCase{"Comma", "1,5"},
                    RejectCase{"DanglingExponent", "2e"},
                    RejectCase{"OverflowWithTheLargestExponent", "1e9223372036854775807k"},
                    RejectCase{"OverflowByThePrefix", "1e305T"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Quantity, UnitsAreThoseOfTheOption) {
  // Comparing the optional itself with 1000 fails cleanly when it is empty, so no separate check
  // is needed.
  EXPECT_EQ(parseQuantity("1kHz", kHertz), 1000);
  EXPECT_FALSE(parseQuantity("1kOhm", kHertz).has_value());
  EXPECT_EQ(parseQuantity("1k"), 1000);
  EXPECT_FALSE(parseQuantity("1kHz").has_value());
}

struct HintCase {
  const char* name;
  const char* text;
  const char* message;
};
void PrintTo(const HintCase& c, std::ostream* os) { *os << c.name; }

class QuantityHint : public testing::TestWithParam<HintCase> {};

// Each hint must itself read as a quantity, so that the message never points at another slip.
TEST_P(QuantityHint, NamesTheSpellingsMeantByCase) {
  constexpr std::string_view kFarad[] = {"F"};
  // A hint is wanted just for text that does not read, so this confirms that the case is one.
  EXPECT_FALSE(parseQuantity(GetParam().text, kFarad).has_value());
  const std::string message = unreadableQuantity(GetParam().text, kFarad);
  EXPECT_EQ(message, GetParam().message);
  // With no hint in the message, find gives npos and the loop never runs. Otherwise it visits the
  // first hint, then moves on at each ` or "`.
  for (std::size_t open = message.find("; did you mean \""); open != std::string::npos;
       open = message.find(" or \"", open + 1)) {
    // Starting two characters in still lies before the opening quote for both separators, and the
    // + 1 steps past that quote. For `"4.7mF" or "4.7MF"` the rounds extract 4.7mF, then 4.7MF.
    const std::size_t start = message.find('"', open + 2) + 1;
    const std::string hinted = message.substr(start, message.find('"', start) - start);
    EXPECT_TRUE(parseQuantity(hinted, kFarad).has_value()) << hinted;
  }
}

// In " 4.7mf " the prefix could be m or M, so two hints appear; the quoted input keeps its spaces
// while the hints drop them. No change of case makes "10xF" or "nF" readable, so those messages
// end without a hint.
INSTANTIATE_TEST_SUITE_P(
    Texts, QuantityHint,
    testing::Values(HintCase{"LowerCaseUnit", "10nf",
                             R"(cannot read "10nf" as a number; did you mean "10nF"?)"},
                    HintCase{"UpperCasePrefix", "10NF",
                             R"(cannot read "10NF" as a number; did you mean "10nF"?)"},
                    HintCase{
                        "MilliOrMega", " 4.7mf ",
                        R"(cannot read " 4.7mf " as a number; did you mean "4.7mF" or "4.7MF"?)"},
                    HintCase{"NoSlipOfCase", "10xF", R"(cannot read "10xF" as a number)"},
                    HintCase{"NoNumber", "nF", R"(cannot read "nF" as a number)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cli
