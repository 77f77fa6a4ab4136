// SPDX-License-Identifier: MIT
#include "app/Api.h"

#include <cmath>
#include <complex>
#include <numbers>
#include <string>

#include "Record.h"
#include "calcmod/CalcMod.h"
#include "calcmod/Portable.h"

namespace app {
namespace {

using calcmod::ValueError;
using calcmod::ZeroDivisionError;

constexpr double kPi = std::numbers::pi;
constexpr double kRadiansPerDegree = kPi / 180;
constexpr double kRightAngle = 90;  // degrees

constexpr int kCoarseDecimals = 3;  // component values

double divide(double numerator, double divisor) {
  if (divisor == 0) throw ZeroDivisionError("float division by zero");
  return numerator / divisor;
}

double finite(double x) {
  if (!std::isfinite(x)) throw ValueError("Result is not a finite number");
  return x;
}

double round3(double x) { return calcmod::roundHalfEven(x, kCoarseDecimals); }

// Scale factors of the unit texts; "µ" is U+00B5 MICRO SIGN. A factor of 1 rounds without
// scaling ("H").
struct UnitFactor {
  std::string_view unit;
  double factor;
};
constexpr UnitFactor kCapacitanceUnits[] = {
    {"mF", 1e3}, {"\u00b5F", 1e6}, {"nF", 1e9}, {"pF", 1e12}};
constexpr UnitFactor kInductanceUnits[] = {{"\u00b5H", 1e6}, {"mH", 1e3}, {"H", 1}, {"nH", 1e9}};

template <std::size_t N>
ComponentLimits inUnit(const UnitFactor (&units)[N], std::string_view unit, double lower,
                       double upper) {
  for (const UnitFactor& u : units) {
    if (u.unit == unit) {
      lower = round3(lower * u.factor);
      upper = round3(upper * u.factor);
      break;
    }
  }
  return {finite(lower), finite(upper)};
}

struct LimitAngles {
  double max;  // radians of 90° + phase accuracy
  double min;  // radians of 90° - phase accuracy
};
LimitAngles limitAngles(double pha_acc) {
  return {(kRightAngle + pha_acc) * kRadiansPerDegree, (kRightAngle - pha_acc) * kRadiansPerDegree};
}

}  // namespace

double Api::calc_imp_cap(double f, double C, std::string_view /*unit*/) const {
  const double x = divide(1, 2 * kPi * f * C);
  return finite(round3(std::abs(std::complex<double>(0, x))));
}

double Api::calc_imp_ind(double f, double L, std::string_view /*unit*/) const {
  const double x = 2 * kPi * f * L;
  return finite(round3(std::abs(std::complex<double>(0, x))));
}

ComponentLimits Api::calc_back_cap(double f, double imp_low, double imp_up, std::string_view unit,
                                   double pha_acc) const {
  const LimitAngles teta = limitAngles(pha_acc);
  const double c_low = divide(1, 2 * kPi * f * imp_low * calcmod::portable::sin(teta.max));
  const double c_up = divide(1, 2 * kPi * f * imp_up * calcmod::portable::sin(teta.min));
  return inUnit(kCapacitanceUnits, unit, c_low, c_up);
}

ComponentLimits Api::calc_back_ind(double f, double imp_low, double imp_up, std::string_view unit,
                                   double pha_acc) const {
  const LimitAngles teta = limitAngles(pha_acc);
  const double l_low = divide(imp_low * calcmod::portable::sin(teta.max), 2 * kPi * f);
  const double l_up = divide(imp_up * calcmod::portable::sin(teta.min), 2 * kPi * f);
  return inUnit(kInductanceUnits, unit, l_low, l_up);
}

CalculationResult Api::calculation(std::string_view device, std::string_view src_imp, Numeric imp,
                                   Numeric freq, Numeric test_volt, std::string_view speed,
                                   std::string_view cable, std::string_view bias,
                                   std::string_view mode, Numeric temperature) const noexcept {
  double z, f, v, t;
  if (!imp.toDouble(z) || !freq.toDouble(f) || !test_volt.toDouble(v) || !temperature.toDouble(t)) {
    return CalculationResult::undefined();
  }
  try {
    // The model's non-throwing rules: a point outside the specified range is an everyday answer
    // here, and must cost no more than one inside it.
    const calcmod::Composition c =
        detail::composeCalculation(device, src_imp, z, f, v, speed, cable, bias, mode, t);
    return c.ok() ? detail::record(c) : CalculationResult::undefined();
  } catch (...) {
    // Every failure, whatever its kind, is the failure record: the page always gets a record.
    return CalculationResult::undefined();
  }
}

}  // namespace app
