// SPDX-License-Identifier: MIT
#include "app/Api.h"

#include <cmath>
#include <complex>
#include <numbers>
#include <string>

#include "calcmod/CalcMod.h"
#include "calcmod/NoThrow.h"

namespace app {
namespace {

using calcmod::ValueError;
using calcmod::ZeroDivisionError;

constexpr double kPi = std::numbers::pi;
constexpr double kPercent = 100;
constexpr double kDegreesPerRadian = 180 / kPi;
constexpr double kRadiansPerDegree = kPi / 180;
constexpr double kRightAngle = 90;  // degrees

constexpr int kCoarseDecimals = 3;  // percent, degrees, ohms, component values
constexpr int kFineDecimals = 5;    // phase measurement accuracy, D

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

// The calculation on the model's non-throwing rules: a point outside the specified range is an
// everyday answer here, and must cost no more than one inside it.
CalculationResult calculate(std::string_view device, std::string_view src_imp, double z, double f,
                            double v, std::string_view speed, std::string_view cable,
                            std::string_view bias, std::string_view mode, double t) {
  namespace model = calcmod::nothrow;
  constexpr CalculationResult kFailed = CalculationResult::undefined();

  calcmod::Outcome<double> basic;
  if (mode == "RDC") {
    basic = model::getBasicAccuracyRDC(z);
  } else if (mode == "AC") {
    const auto row = model::getAccuracyRange(src_imp, z, f, device);
    if (!row.ok()) return kFailed;
    basic = model::getBasicAccuracy(device, row.value->value, src_imp, f, z);
  } else {
    return kFailed;
  }
  if (!basic.ok()) return kFailed;
  const auto range = model::getMeasurementRange(src_imp, z);
  if (!range.ok()) return kFailed;
  const auto ksl = model::getKsl(v);
  if (!ksl.ok()) return kFailed;
  const double* kms = calcmod::Kms.find(speed);
  const double* kcl = kms ? calcmod::Kcl.find(cable) : nullptr;
  if (kcl == nullptr) return kFailed;
  const auto kb = model::getKb(bias, f);
  if (!kb.ok()) return kFailed;
  const double imp_acc =
      basic.value * ksl.value * *kms * *kcl * kb.value * calcmod::getKt(t) * calcmod::getKf(f);
  const double pha_acc = kDegreesPerRadian * (imp_acc / kPercent);
  const auto cal = model::getCalibrationAccuracy(src_imp, range.value->name, v, f);
  if (!cal.ok()) return kFailed;
  const double abs_acc = imp_acc + cal.value.impedance;
  const double abs_pha = pha_acc + cal.value.phase;
  const double abs_d = std::tan(kRadiansPerDegree * abs_pha);
  const double upper = z * (1 + abs_acc / kPercent);
  const double lower = z * (1 - abs_acc / kPercent);

  CalculationResult r;
  r.imp_acc = round3(imp_acc);
  r.abs_acc = round3(abs_acc);
  r.abs_pha = round3(abs_pha);
  r.upper = round3(upper);
  r.lower = round3(lower);
  r.pha_acc = calcmod::roundHalfEven(pha_acc, kFineDecimals);
  r.abs_d = calcmod::roundHalfEven(abs_d, kFineDecimals);
  // A figure that overflowed, or came from a value that is not a number, is no answer.
  r.defined = std::isfinite(r.imp_acc) && std::isfinite(r.abs_acc) && std::isfinite(r.abs_pha) &&
              std::isfinite(r.upper) && std::isfinite(r.lower) && std::isfinite(r.pha_acc) &&
              std::isfinite(r.abs_d);
  return r.defined ? r : kFailed;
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
  const double c_low = divide(1, 2 * kPi * f * imp_low * std::sin(teta.max));
  const double c_up = divide(1, 2 * kPi * f * imp_up * std::sin(teta.min));
  return inUnit(kCapacitanceUnits, unit, c_low, c_up);
}

ComponentLimits Api::calc_back_ind(double f, double imp_low, double imp_up, std::string_view unit,
                                   double pha_acc) const {
  const LimitAngles teta = limitAngles(pha_acc);
  const double l_low = divide(imp_low * std::sin(teta.max), 2 * kPi * f);
  const double l_up = divide(imp_up * std::sin(teta.min), 2 * kPi * f);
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
    return calculate(device, src_imp, z, f, v, speed, cable, bias, mode, t);
  } catch (...) {
    // Every failure, whatever its kind, is the failure record: the page always gets a record.
    return CalculationResult::undefined();
  }
}

}  // namespace app
