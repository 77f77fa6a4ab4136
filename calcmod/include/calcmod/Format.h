// SPDX-License-Identifier: MIT
#pragma once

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

/// Rounds to `decimals` (0 or more) digits on the exact binary value of `x`, halves to even: the double nearest
/// the closest `decimals`-digit decimal (0.125 -> 0.12, 999.1985 -> 999.198). Non-finite values and
/// values too large to carry a fraction come back unchanged.
double roundHalfEven(double x, int decimals);

}  // namespace calcmod
