// SPDX-License-Identifier: MIT
#pragma once

#include <cmath>
#include <iterator>
#include <string>
#include <string_view>

namespace calcmod {

/// Shortest decimal that reads back as the same double. Whole values keep ".0" (1000.0);
/// magnitudes below 1e-4 or from 1e16 on use an exponent with sign and two or more digits
/// (5e-05, 1e+16); not-a-number and infinities print as nan, inf, -inf.
std::string formatShortest(double x);

/// Like formatShortest, but a whole value prints without a decimal part (2, 10, 0.05). Used for
/// the tables' whole-number constants ("A (2%)", "0.01 to 10V").
std::string formatConstant(double x);

/// printf-style fixed notation with `decimals` digits after the point and a minimum field
/// `width` ("%f" is formatFixed(x, 6), "%6.4f" is formatFixed(x, 4, 6)). Rounds the exact value.
std::string formatFixed(double x, int decimals, int width = 0);

/// "%d" of a double: the integer part, cut toward zero, as plain digits ("-3" for -3.7, "0" for
/// -0.5). A value that is not finite prints as nan, inf or -inf.
std::string formatTruncated(double x);

/// "{:n}" of a double: general notation with six significant digits, trailing zeros dropped
/// (4, 123457, 1e+06, 2e+07).
std::string formatGeneral(double x);

namespace detail {
// Powers of ten that doubles hold exactly.
inline constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// From here on a double has no fractional part left.
inline constexpr double kNoFraction = 0x1p52;
// Rounds through the exact decimal expansion; for the cases the fast path cannot take.
double roundThroughText(double x, int decimals);
}  // namespace detail

/// Rounds to `decimals` (0 or more) digits on the exact binary value of `x`, halves to even: the
/// double nearest the closest `decimals`-digit decimal (0.125 -> 0.12, 999.1985 -> 999.198).
/// Non-finite values and whole values too large to carry a fraction come back unchanged.
[[gnu::always_inline]] inline double roundHalfEven(double x, int decimals) {
  if (decimals < 0 || decimals >= static_cast<int>(std::size(detail::kPow10))) {
    return detail::roundThroughText(x, decimals);
  }
  const double scale = detail::kPow10[decimals];
  const double scaled = x * scale;
  if (!(std::fabs(scaled) < detail::kNoFraction)) {
    if (!std::isfinite(x) || std::fabs(x) >= detail::kNoFraction) return x;
    return detail::roundThroughText(x, decimals);
  }
  // Adding and taking away 2^52 leaves the nearest integer, halves to even (the default rounding
  // mode); unlike nearbyint it needs no library call. copysign keeps the sign of a zero.
  const double shift = std::copysign(detail::kNoFraction, scaled);
  double nearest = std::copysign((scaled + shift) - shift, scaled);
  // `scaled - nearest` is exact. Off a half, the exact product x * 10^decimals rounds the same way
  // as `scaled`, since it lies within half an ulp of it. On a half, the product's rounding error
  // (exact through fma) tells which side the exact value lies on; none means a true half, already
  // sent to even.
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
