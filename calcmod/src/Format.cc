// SPDX-License-Identifier: MIT
#include "calcmod/Format.h"

#include <fmt/format.h>

#include <array>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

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
  auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), magnitude,
                                 std::chars_format::scientific);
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

// Powers of ten that doubles hold exactly.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Beyond this a scaled value has no fractional part left to round.
constexpr double kNoFraction = 0x1p52;

// Rounds through the exact decimal expansion, which printf computes with halves to even.
double roundExactly(double x, int decimals) {
  std::array<char, 400> buf;
  std::snprintf(buf.data(), buf.size(), "%.*f", decimals, x);
  return std::strtod(buf.data(), nullptr);
}

}  // namespace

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

double roundHalfEven(double x, int decimals) {
  assert(decimals >= 0);
  if (decimals >= static_cast<int>(std::size(kPow10))) return roundExactly(x, decimals);
  const double scale = kPow10[decimals];
  const double scaled = x * scale;
  if (!(std::fabs(scaled) < kNoFraction)) {
    // Non-finite and whole values stay; the rest is too fine for the scaled product to tell.
    if (!std::isfinite(x) || std::fabs(x) >= kNoFraction) return x;
    return roundExactly(x, decimals);
  }
  double nearest = std::nearbyint(scaled);
  // `scaled - nearest` is exact. Off a half, the exact product x * 10^decimals rounds the same way
  // as `scaled`, since it lies within half an ulp of it. On a half, the product's rounding error
  // (exact through fma) tells which side the exact value lies on; none means a true half, which
  // nearbyint already sent to even.
  const double offset = scaled - nearest;
  if (std::fabs(offset) == 0.5) {
    const double error = std::fma(x, scale, -scaled);
    if (error > 0 && offset > 0) nearest += 1;
    if (error < 0 && offset < 0) nearest -= 1;
  }
  // Both operands are exact, so the quotient is the double nearest the decimal result.
  return nearest / scale;
}

}  // namespace calcmod
