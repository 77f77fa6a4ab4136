// SPDX-License-Identifier: MIT
// The one reader of decimal numbers in text, for every grammar the program reads numbers in.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace calcmod {

/// How a decimal number may be written.
enum class NumberGrammar {
  json,   ///< JSON's: "-" allowed, no "+", no leading zero, digits on both sides of a point
  plain,  ///< as people type: "+" or "-", ".5" and "5." too, leading zeros; no inf or nan
};

/// Space and tab, which every grammar allows around a number.
constexpr bool isBlank(char c) noexcept { return c == ' ' || c == '\t'; }
constexpr bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }

/// The length of the longest number of `grammar` at the start of `text`: sign, digits with an
/// optional point, an optional exponent ("1e" is the number 1 followed by "e"). 0 when there is
/// none. Reads no white space.
std::size_t numberLength(std::string_view text, NumberGrammar grammar) noexcept;

/// The double nearest to the number `text` (all of it, of `grammar`) times 10^shift. A number
/// whose magnitude is below the smallest double reads 0.0 with its sign; nothing for a text that
/// is not such a number, and for one beyond the largest double. Any exponent is safe.
std::optional<double> readNumber(std::string_view text, NumberGrammar grammar,
                                 int shift = 0) noexcept;

/// Whether a whole number text of `grammar` has neither point nor exponent.
bool isIntegerText(std::string_view number) noexcept;

/// A unit prefix and its power of ten.
struct UnitPrefix {
  std::string_view text;
  int exponent;
};

/// The SI prefixes a quantity may carry: "m" is milli and "M" mega; "u" stands for the micro sign.
inline constexpr UnitPrefix kUnitPrefixes[] = {
    {"f", -15}, {"p", -12}, {"n", -9}, {"u", -6}, {"\u00b5", -6}, {"\u03bc", -6},
    {"m", -3},  {"k", 3},   {"K", 3},  {"M", 6},  {"G", 9},       {"T", 12},
};

/// The power of ten `prefix` stands for (0 for none), or nothing when it is no SI prefix.
constexpr std::optional<int> unitPrefixExponent(std::string_view prefix) noexcept {
  if (prefix.empty()) return 0;
  for (const UnitPrefix& p : kUnitPrefixes) {
    if (p.text == prefix) return p.exponent;
  }
  return std::nullopt;
}

}  // namespace calcmod
