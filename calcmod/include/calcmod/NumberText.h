// SPDX-License-Identifier: MIT
// The one reader of decimal numbers in text, for every grammar the program reads numbers in.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <iterator>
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

namespace detail {
// Powers of ten that doubles hold exactly, and the integers below 2^53, which they hold too.
inline constexpr double kExactPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
inline constexpr std::uint64_t kExactIntegers = std::uint64_t{1} << 53;
inline constexpr std::size_t kMostIntegerDigits = 18;  // fit 64 bits with their sign
inline constexpr std::size_t kMostDigits = 19;         // any 19 digits fit 64 bits
inline constexpr std::ptrdiff_t kMostExponentDigits = 3;
}  // namespace detail

/// The usual number of JSON's grammar at the start of `text`, in one pass, as a JSON parser
/// keeps it: an integer of up to 18 digits as an integer, then converted (so "-0" is 0); a
/// number with a point or an exponent whose up to 19 digits as an integer lie below 2^53 and
/// whose power of ten lies within 10^±22, both exact doubles, so that their one product or
/// quotient is the nearest double, as readNumber gives it. Answers the number's length and sets
/// `out`; 0, `out` untouched, for every other text, which numberLength and readNumber take.
[[gnu::always_inline]] inline std::size_t readQuickJsonNumber(std::string_view text,
                                                              double& out) noexcept {
  const char* p = text.data();
  const char* const end = p + text.size();
  const auto digitAt = [end](const char* q) { return q != end && isDigit(*q); };
  const bool negative = p != end && *p == '-';
  p += negative;
  const char* const whole = p;
  std::uint64_t digits = 0;
  while (digitAt(p)) digits = digits * 10 + static_cast<unsigned>(*p++ - '0');
  std::size_t count = static_cast<std::size_t>(p - whole);
  if (count == 0 || (*whole == '0' && count > 1)) return 0;
  std::ptrdiff_t exponent = 0;
  bool integer = true;
  if (p != end && *p == '.') {
    const char* const fraction = ++p;
    while (digitAt(p)) digits = digits * 10 + static_cast<unsigned>(*p++ - '0');
    if (p == fraction) return 0;
    exponent = fraction - p;
    count += static_cast<std::size_t>(p - fraction);
    integer = false;
  }
  if (p != end && (*p == 'e' || *p == 'E')) {
    ++p;
    const bool below = p != end && *p == '-';
    p += p != end && (*p == '-' || *p == '+');
    const char* const start = p;
    std::ptrdiff_t e = 0;
    for (; digitAt(p); ++p) {
      if (p - start < detail::kMostExponentDigits) e = e * 10 + (*p - '0');  // no overflow
    }
    if (p == start || p - start > detail::kMostExponentDigits) return 0;
    exponent += below ? -e : e;
    integer = false;
  }
  constexpr auto kReach = static_cast<std::ptrdiff_t>(std::size(detail::kExactPow10)) - 1;
  if (integer) {
    if (count > detail::kMostIntegerDigits) return 0;
    const auto n = static_cast<std::int64_t>(digits);
    out = static_cast<double>(negative ? -n : n);
  } else {
    if (count > detail::kMostDigits || digits >= detail::kExactIntegers || exponent < -kReach ||
        exponent > kReach) {
      return 0;
    }
    const auto m = static_cast<double>(digits);
    const double value =
        exponent >= 0 ? m * detail::kExactPow10[exponent] : m / detail::kExactPow10[-exponent];
    out = negative ? -value : value;
  }
  return static_cast<std::size_t>(p - text.data());
}

/// The length of the longest number of `grammar` at the start of `text`: sign, digits with an
/// optional point, an optional exponent ("1e" is the number 1 followed by "e"). 0 when there is
/// none. Reads no white space.
std::size_t numberLength(std::string_view text, NumberGrammar grammar) noexcept;

/// The double nearest to the number `text` (all of it, of `grammar`) times 10^shift. A number
/// whose magnitude is below the smallest double reads 0.0 with its sign; nothing for a text that
/// is not such a number, and for one beyond the largest double. Any exponent is safe.
std::optional<double> readNumber(std::string_view text, NumberGrammar grammar,
                                 int shift = 0) noexcept;

/// std::from_chars of a double: the standard library's where it has one; elsewhere (WebAssembly's
/// libc++) fast_float's, which rounds every text as exactly, with the same answers and errors.
std::from_chars_result fromChars(const char* first, const char* last, double& value,
                                 std::chars_format format = std::chars_format::general) noexcept;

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
