// SPDX-License-Identifier: MIT
#include "calcmod/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <system_error>

// LCR_PORTABLE_FROM_CHARS takes fast_float's road where the standard library has its own too, so
// that the native tests check it.
#if defined(LCR_PORTABLE_FROM_CHARS) || !defined(__cpp_lib_to_chars)
#define LCR_FAST_FLOAT 1
#include <fast_float/fast_float.h>
#endif

namespace calcmod {
namespace {

// A number split into its parts; the exponent saturates far beyond any double's range, so that
// no digit count makes it overflow.
struct Parts {
  std::size_t length = 0;
  bool negative = false;
  std::string_view whole;     // digits before the point
  std::string_view fraction;  // digits after it
  std::int64_t exponent = 0;
};

constexpr std::int64_t kExponentCap = std::int64_t{1} << 40;
// Beyond these decimal magnitudes every double overflows, or reads 0.
constexpr std::int64_t kLargestMagnitude = 310;
constexpr std::int64_t kSmallestMagnitude = -330;

std::size_t digitsAt(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && isDigit(text[end])) ++end;
  return end - at;
}

Parts split(std::string_view text, NumberGrammar grammar) {
  Parts p;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || (text[i] == '+' && grammar == NumberGrammar::plain))) {
    p.negative = text[i] == '-';
    ++i;
  }
  p.whole = text.substr(i, digitsAt(text, i));
  i += p.whole.size();
  if (grammar == NumberGrammar::json &&
      (p.whole.empty() || (p.whole.size() > 1 && p.whole[0] == '0'))) {
    return {};
  }
  if (i < text.size() && text[i] == '.') {
    const std::size_t n = digitsAt(text, i + 1);
    const bool taken = n > 0 || (grammar == NumberGrammar::plain && !p.whole.empty());
    if (taken) {
      p.fraction = text.substr(i + 1, n);
      i += 1 + n;
    }
  }
  if (p.whole.empty() && p.fraction.empty()) return {};
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    bool negativeExponent = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) negativeExponent = text[j++] == '-';
    const std::size_t n = digitsAt(text, j);
    if (n > 0) {
      for (std::size_t k = j; k < j + n; ++k) {
        p.exponent = std::min(kExponentCap, p.exponent * 10 + (text[k] - '0'));
      }
      if (negativeExponent) p.exponent = -p.exponent;
      i = j + n;
    }
  }
  p.length = i;
  return p;
}

}  // namespace

#ifdef LCR_FAST_FLOAT
std::from_chars_result fromChars(const char* first, const char* last, double& value,
                                 std::chars_format format) noexcept {
  int form = 0;
  if ((format & std::chars_format::scientific) == std::chars_format::scientific) {
    form |= fast_float::chars_format::scientific;
  }
  if ((format & std::chars_format::fixed) == std::chars_format::fixed) {
    form |= fast_float::chars_format::fixed;
  }
  double read = 0;
  const auto [end, error] =
      fast_float::from_chars(first, last, read, static_cast<fast_float::chars_format>(form));
  if (error != std::errc()) return {end, error};
  // fast_float answers inf or 0 beyond the doubles' span, where from_chars reports the range and
  // leaves the value as it was.
  const char* at = first + (first != last && *first == '-' ? 1 : 0);
  const bool word = at != end && (*at == 'i' || *at == 'I' || *at == 'n' || *at == 'N');
  if (!word && std::isinf(read)) return {end, std::errc::result_out_of_range};
  if (read == 0) {
    for (; at != end && *at != 'e' && *at != 'E'; ++at) {
      if (*at >= '1' && *at <= '9') return {end, std::errc::result_out_of_range};
    }
  }
  value = read;
  return {end, error};
}
#else
std::from_chars_result fromChars(const char* first, const char* last, double& value,
                                 std::chars_format format) noexcept {
  return std::from_chars(first, last, value, format);
}
#endif

std::size_t numberLength(std::string_view text, NumberGrammar grammar) noexcept {
  return split(text, grammar).length;
}

bool isIntegerText(std::string_view number) noexcept {
  return std::none_of(number.begin(), number.end(),
                      [](char c) { return c == '.' || c == 'e' || c == 'E'; });
}

std::optional<double> readNumber(std::string_view text, NumberGrammar grammar, int shift) noexcept {
  const Parts p = split(text, grammar);
  if (p.length == 0 || p.length != text.size()) return std::nullopt;
  // from_chars reads such a text itself (but for a plus sign), rounding once as below; beyond the
  // doubles' span it only reports the range, which the canonical form below then decides.
  if (shift == 0) {
    const std::string_view number = text.front() == '+' ? text.substr(1) : text;
    double value = 0;
    const auto [end, error] = fromChars(number.data(), number.data() + number.size(), value);
    if (error == std::errc() && end == number.data() + number.size()) return value;
  }
  const double zero = p.negative ? -0.0 : 0.0;
  // The significant digits, whole and fraction together, without leading zeros.
  std::size_t leading = 0;
  while (leading < p.whole.size() && p.whole[leading] == '0') ++leading;
  const bool inFraction = leading == p.whole.size();
  std::size_t fractionLeading = 0;
  if (inFraction) {
    while (fractionLeading < p.fraction.size() && p.fraction[fractionLeading] == '0') {
      ++fractionLeading;
    }
    if (fractionLeading == p.fraction.size()) return zero;
  }
  const std::size_t significant = inFraction ? p.fraction.size() - fractionLeading
                                             : p.whole.size() - leading + p.fraction.size();
  // The decimal magnitude of the first significant digit decides overflow and underflow before
  // any conversion, whatever the exponent's size.
  const std::int64_t exponent =
      p.exponent + shift - static_cast<std::int64_t>(p.fraction.size());  // of the last digit
  const std::int64_t magnitude = exponent + static_cast<std::int64_t>(significant) - 1;
  if (magnitude > kLargestMagnitude) return std::nullopt;
  if (magnitude < kSmallestMagnitude) return zero;
  // Now the exponent fits any int: [-]digits e exponent, on the stack when it is short.
  char small[64];
  std::string large;
  const std::size_t needed = significant + 24;
  char* const first = needed <= sizeof small ? small : nullptr;
  if (first == nullptr) {
    try {
      large.resize(needed);
    } catch (...) {
      return std::nullopt;
    }
  }
  char* const begin = first != nullptr ? first : large.data();
  char* at = begin;
  if (p.negative) *at++ = '-';
  if (inFraction) {
    at = std::copy(p.fraction.begin() + static_cast<std::ptrdiff_t>(fractionLeading),
                   p.fraction.end(), at);
  } else {
    at = std::copy(p.whole.begin() + static_cast<std::ptrdiff_t>(leading), p.whole.end(), at);
    at = std::copy(p.fraction.begin(), p.fraction.end(), at);
  }
  *at++ = 'e';
  at = std::to_chars(at, begin + needed, exponent).ptr;
  double value = 0;
  const auto [end, error] = fromChars(begin, at, value, std::chars_format::scientific);
  if (error == std::errc::result_out_of_range) {
    if (magnitude < 0) return zero;
    return std::nullopt;
  }
  if (error != std::errc() || end != at) return std::nullopt;
  return value;
}

}  // namespace calcmod
