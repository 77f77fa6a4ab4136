// SPDX-License-Identifier: MIT
#pragma once

namespace calcmod::portable {

// sin, cos, tan and atan of our own, built from IEEE +, -, *, / alone (compiled without
// contraction), so that every C library and compiler gives the same bits: the native, Windows
// and WebAssembly builds must answer alike. Accurate to within one ulp over the whole double
// range (arguments of any size are reduced exactly); NaN and infinities behave as std's do.
double sin(double x);
double cos(double x);
double tan(double x);
double atan(double x);

// The same for the measured-file readers' conversions: sqrt(x^2 + y^2) without overflow or
// underflow on the way, and the angle of (x, y) with the standard's signed zeros and quadrants.
double hypot(double x, double y);
double atan2(double y, double x);

}  // namespace calcmod::portable
