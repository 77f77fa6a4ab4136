// SPDX-License-Identifier: MIT
#include "calcmod/Format.h"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace calcmod {
namespace {

// Decimal exponents outside [kMinFixedExponent, kMaxFixedExponent) switch to exponent form.
constexpr int kMinFixedExponent = -4;
constexpr int kMaxFixedExponent = 16;

std::string nonFinite(double x) {
  if (std::isnan(x)) return "nan";
  return x < 0 ? "-inf" : "inf";
}

// Shortest round-trip digits of |x| and the decimal exponent of the first digit.
struct Shortest {
  std::string digits;
  int exponent;
};

Shortest shortestDigits(double magnitude) {
  std::array<char, 32> buf;
  auto [end, ec] =
      std::to_chars(buf.data(), buf.data() + buf.size(), magnitude, std::chars_format::scientific);
  (void)ec;  // 32 characters hold every double in scientific form
  std::string_view text(buf.data(), static_cast<std::size_t>(end - buf.data()));
  const std::size_t e = text.find('e');
  Shortest out{std::string(1, text[0]), 0};
  if (e > 2) out.digits.append(text.substr(2, e - 2));
  std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(),
                  out.exponent);
  return out;
}

std::string layOut(double x, bool keepPointZero) {
  if (!std::isfinite(x)) return nonFinite(x);
  std::string out = std::signbit(x) ? "-" : "";
  if (x == 0) return out + (keepPointZero ? "0.0" : "0");

  const auto [digits, exp] = shortestDigits(std::fabs(x));
  const int count = static_cast<int>(digits.size());
  if (exp < kMinFixedExponent || exp >= kMaxFixedExponent) {
    out += digits[0];
    if (count > 1) out.append(".").append(digits, 1);
    return out + fmt::format("e{}{:02d}", exp < 0 ? '-' : '+', std::abs(exp));
  }
  if (exp < 0) return out.append("0.").append(static_cast<std::size_t>(-exp - 1), '0') + digits;
  if (exp + 1 >= count) {
    out.append(digits).append(static_cast<std::size_t>(exp + 1 - count), '0');
    return keepPointZero ? out + ".0" : out;
  }
  return out.append(digits, 0, exp + 1).append(".").append(digits, exp + 1);
}

}  // namespace

namespace detail {

// The fixed-point text is the exact decimal expansion rounded halves to even; reading it back
// gives the nearest double. Neither step depends on the process locale.
double roundThroughText(double x, int decimals) {
  if (decimals < 0) throw std::invalid_argument("roundHalfEven: negative decimals");
  const std::string text = fmt::format("{:.{}f}", x, decimals);
  double out = x;
  std::from_chars(text.data(), text.data() + text.size(), out);
  return out;
}

}  // namespace detail

std::string formatShortest(double x) { return layOut(x, true); }

std::string formatConstant(double x) { return layOut(x, false); }

std::string formatFixed(double x, int decimals, int width) {
  return fmt::format("{:{}.{}f}", x, width, decimals);
}

std::string formatTruncated(double x) {
  if (!std::isfinite(x)) return nonFinite(x);
  const double whole = std::trunc(x);
  return whole == 0 ? "0" : fmt::format("{:.0f}", whole);
}

std::string formatGeneral(double x) { return fmt::format("{:g}", x); }

}  // namespace calcmod
