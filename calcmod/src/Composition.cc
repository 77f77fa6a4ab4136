// SPDX-License-Identifier: MIT
#include "calcmod/Composition.h"

#include <cmath>
#include <numbers>
#include <string>

#include "calcmod/Diagnostics.h"
#include "calcmod/Format.h"

namespace calcmod {
namespace {

constexpr double kPercent = 100;
constexpr double kDegreesPerRadian = 180 / std::numbers::pi;
constexpr double kRadiansPerDegree = std::numbers::pi / 180;
constexpr double kPhaseFloor = 0.03;  // degrees

Composition& fail(Composition& c, Stage stage, Fault fault) {
  c.stage = stage;
  c.fault = fault;
  return c;
}

}  // namespace

Composition compose(std::string_view device, std::string_view r_source, double z, double f,
                    double v, std::string_view speed, std::string_view cable, std::string_view bias,
                    std::string_view mode, double temperature, const CompositionOptions& options) {
  Composition c;
  c.context.z = z;
  c.context.f = f;

  // 1. Basic accuracy.
  if (mode == "RDC") {
    const Outcome<BasicAccuracy> basic = nothrow::getBasicAccuracyRDC(z);
    if (!basic.ok()) return fail(c, Stage::basicAccuracy, basic.fault);
    c.basic = basic.value;
  } else if (mode == "AC") {
    const Outcome<const Accuracy*> row =
        nothrow::getAccuracyRange(r_source, z, f, device, options.generous);
    if (!row.ok()) return fail(c, Stage::accuracyRange, row.fault);
    c.row = row.value;
    if (c.row->value == 0 && options.stopAtNoGuarantee) {
      c.stopped = true;
      return c;
    }
    const Outcome<BasicAccuracy> basic =
        nothrow::getBasicAccuracy(device, c.row->value, r_source, f, z);
    if (!basic.ok()) return fail(c, Stage::basicAccuracy, basic.fault);
    c.basic = basic.value;
  } else {
    return fail(c, Stage::mode, Fault::invalidMode);
  }

  // 2. The measurement range, unless the caller names the designation.
  if (options.range) {
    c.rangeName = *options.range;
  } else {
    const Outcome<const Range*> range = nothrow::getMeasurementRange(r_source, z);
    if (!range.ok()) return fail(c, Stage::measurementRange, range.fault);
    c.measurementRange = range.value;
    c.rangeName = range.value->name;
  }

  // 3. The factors, left to right: an earlier factor's failure is the one reported.
  const Outcome<double> ksl = nothrow::getKsl(v);
  if (!ksl.ok()) return fail(c, Stage::factors, ksl.fault);
  c.ksl = ksl.value;
  const double* kms = Kms.find(speed);
  if (kms == nullptr) {
    c.context.key = speed;
    return fail(c, Stage::factors, Fault::missingKey);
  }
  c.kms = *kms;
  const double* kcl = Kcl.find(cable);
  if (kcl == nullptr) {
    c.context.key = cable;
    return fail(c, Stage::factors, Fault::missingKey);
  }
  c.kcl = *kcl;
  const Outcome<double> kb = nothrow::getKb(bias, f);
  if (!kb.ok()) return fail(c, Stage::factors, kb.fault);
  c.kb = kb.value;
  c.kt = getKt(temperature);
  c.imp_acc = c.basic.value * c.ksl * c.kms * c.kcl * c.kb * c.kt;
  if (options.useKf) {
    c.kf = getKf(f);
    c.imp_acc *= c.kf;
    if (options.stepLines) {
      debugLine([&] { return "Using Kf (frequency coefficiant) of " + formatFixed(c.kf, 4, 6); });
    }
  }
  if (options.stepLines) {
    debugLine(
        [&] { return "Impedance Measurement Accuracy: " + formatFixed(c.imp_acc, 4, 6) + "%"; });
  }

  // 4. Phase.
  c.pha_acc = kDegreesPerRadian * (c.imp_acc / kPercent);
  if (options.stepLines) {
    debugLine([&] {
      return "Calculated Phase Measurement Accuracy " + formatFixed(c.pha_acc, 4, 5) + "\u00b0";
    });
  }
  if (options.phaseFloor && c.pha_acc < kPhaseFloor) {
    if (options.stepLines) {
      debugLine([&] {
        return "Calculated Phase Measurement Accuracy (" + formatFixed(c.pha_acc, 4, 5) +
               "\u00b0) below 0.03. Using minimum of 0.03\u00b0.";
      });
    }
    c.pha_acc = kPhaseFloor;
  }

  // 5. Calibration.
  const Outcome<CalibrationAccuracy> cal =
      nothrow::getCalibrationAccuracy(r_source, c.rangeName, v, f);
  if (!cal.ok()) return fail(c, Stage::calibration, cal.fault);
  c.calibration = cal.value;
  c.abs_acc = c.imp_acc + c.calibration.impedance;
  c.abs_pha = c.pha_acc + c.calibration.phase;
  if (options.stepLines) {
    debugLine([&] {
      return "Absolute Impedance Accuracy: " + formatFixed(c.abs_acc, 4, 6) +
             "%\nAbsolute Phase Accuracy: " + formatFixed(c.abs_pha, 4, 5) + "\u00b0";
    });
  }

  // 6. D and the limits.
  c.abs_d = std::tan(kRadiansPerDegree * c.abs_pha);
  c.upper = z * (1 + c.abs_acc / kPercent);
  c.lower = z * (1 - c.abs_acc / kPercent);
  return c;
}

}  // namespace calcmod
