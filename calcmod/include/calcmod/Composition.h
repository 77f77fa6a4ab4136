// SPDX-License-Identifier: MIT
// The one composition of the accuracy of a point: basic accuracy, the six factors, phase,
// calibration, then D and the limits. The calculation request and the accuracy evaluation differ
// only in the options.
#pragma once

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>

#include "calcmod/Diagnostics.h"
#include "calcmod/Format.h"
#include "calcmod/NoThrow.h"
#include "calcmod/Portable.h"

namespace calcmod {

/// What the callers of the composition do differently.
struct CompositionOptions {
  bool generous = false;    ///< consult the generous rows of the accuracy tables
  bool useKf = true;        ///< apply the frequency factor
  bool phaseFloor = false;  ///< lift the phase measurement accuracy to at least 0.03°
  /// The designation for the calibration term; without one the measurement range is selected.
  std::optional<std::string_view> range;
  bool stopAtNoGuarantee = false;  ///< a no-guarantee row ends the composition, without a fault
  bool stepLines = false;          ///< write the debug line of each step of the evaluation
};

/// Where a composition stopped with a fault.
enum class Stage : std::uint8_t {
  none,
  mode,
  accuracyRange,  ///< AC: the accuracy-range selection
  basicAccuracy,
  measurementRange,
  factors,
  calibration,
};

/// Every step of the accuracy of one point, unrounded: percent, degrees, ohms.
struct Composition {
  Fault fault = Fault::none;
  Stage stage = Stage::none;  ///< where the fault arose
  FaultContext context;       ///< what the fault's message names
  /// A no-guarantee row ended the composition (CompositionOptions::stopAtNoGuarantee).
  bool stopped = false;

  const Accuracy* row = nullptr;  ///< AC: the selected accuracy range; RDC: none
  BasicAccuracy basic;
  double ksl = 0, kms = 0, kcl = 0, kb = 0, kt = 0, kf = 1;  ///< kf is 1 when not used
  const Range* measurementRange = nullptr;  ///< when selected (no designation given)
  std::string_view rangeName;               ///< the designation of the calibration term
  CalibrationAccuracy calibration;
  double imp_acc = 0;  ///< impedance measurement accuracy
  double pha_acc = 0;  ///< phase measurement accuracy, after the floor when asked for
  double abs_acc = 0;
  double abs_pha = 0;
  double abs_d = 0;
  double upper = 0;
  double lower = 0;

  bool ok() const noexcept { return fault == Fault::none; }
  /// The message of the fault, as its throwing rule carries it.
  std::string message() const { return faultMessage(fault, context); }
};

/// The six text settings of a point, resolved once at the entry.
struct TextSettings {
  Model model = Model::unknown;
  Source source = Source::unknown;
  Mode mode = Mode::unknown;
  Bias bias = Bias::unknown;
  const double* kms = nullptr;  ///< the speed's factor; nullptr when the speed is no key
  const double* kcl = nullptr;  ///< the cable's factor; nullptr when the cable is no key
  std::string_view speed;       ///< named by the message of a missing key
  std::string_view cable;

  [[gnu::always_inline]] static TextSettings of(std::string_view device, std::string_view r_source,
                                                std::string_view speed, std::string_view cable,
                                                std::string_view bias,
                                                std::string_view mode) noexcept {
    return {modelOf(device), sourceOf(r_source), modeOf(mode), biasOf(bias),
            Kms.find(speed), Kcl.find(cable),    speed,        cable};
  }
};

/// Composes the accuracy of the point. Throws nothing of its own (only an allocation failure of
/// a debug line passes): a failure is the fault and its stage, and the steps before it keep
/// their values. Writes the rules' debug and printed lines, and with `stepLines` the
/// evaluation's own.
Composition compose(std::string_view device, std::string_view r_source, double z, double f,
                    double v, std::string_view speed, std::string_view cable, std::string_view bias,
                    std::string_view mode, double temperature,
                    const CompositionOptions& options = {});

/// The same on settings resolved once (a caller with many points of the same settings).
Composition compose(const TextSettings& settings, double z, double f, double v, double temperature,
                    const CompositionOptions& options = {});

}  // namespace calcmod

namespace calcmod::detail {

inline constexpr double kPercent = 100;
inline constexpr double kDegreesPerRadian = 180 / std::numbers::pi;
inline constexpr double kRadiansPerDegree = std::numbers::pi / 180;
inline constexpr double kPhaseFloor = 0.03;  // degrees

inline void fail(Composition& c, Stage stage, Fault fault) {
  c.stage = stage;
  c.fault = fault;
}

/// The composition, inlined where the options are constants (the calculation's): the branches
/// of the options fold away. compose() is the out-of-line form.
[[gnu::always_inline]] inline Composition composeInline(const TextSettings& s, double z, double f,
                                                        double v, double temperature,
                                                        const CompositionOptions& options) {
  Composition c;  // every return names c, so that it is built in place
  c.context.z = z;
  c.context.f = f;
  // Asked once: every rule's debug line and the steps' own follow it.
  const bool debug = debugEnabled();
  const bool stepLines = debug && options.stepLines;

  // 1. Basic accuracy.
  if (s.mode == Mode::rdc) {
    const Outcome<BasicAccuracy> basic = nothrow::getBasicAccuracyRDC(z, debug);
    if (!basic.ok()) {
      detail::fail(c, Stage::basicAccuracy, basic.fault);
      return c;
    }
    c.basic = basic.value;
  } else if (s.mode == Mode::ac) {
    const Outcome<const Accuracy*> row =
        nothrow::getAccuracyRange(s.source, z, f, s.model, options.generous, debug);
    if (!row.ok()) {
      detail::fail(c, Stage::accuracyRange, row.fault);
      return c;
    }
    c.row = row.value;
    if (c.row->value == 0 && options.stopAtNoGuarantee) {
      c.stopped = true;
      return c;
    }
    const Outcome<BasicAccuracy> basic =
        nothrow::getBasicAccuracy(s.model, c.row->value, s.source, f, z, debug);
    if (!basic.ok()) {
      detail::fail(c, Stage::basicAccuracy, basic.fault);
      return c;
    }
    c.basic = basic.value;
  } else {
    detail::fail(c, Stage::mode, Fault::invalidMode);
    return c;
  }

  // 2. The measurement range, unless the caller names the designation.
  if (options.range) {
    c.rangeName = *options.range;
  } else {
    const Outcome<const Range*> range = nothrow::getMeasurementRange(s.source, z);
    if (!range.ok()) {
      detail::fail(c, Stage::measurementRange, range.fault);
      return c;
    }
    c.measurementRange = range.value;
    c.rangeName = range.value->name;
  }

  // 3. The factors, left to right: an earlier factor's failure is the one reported.
  const Outcome<double> ksl = nothrow::getKsl(v, debug);
  if (!ksl.ok()) {
    detail::fail(c, Stage::factors, ksl.fault);
    return c;
  }
  c.ksl = ksl.value;
  if (s.kms == nullptr) {
    c.context.key = s.speed;
    detail::fail(c, Stage::factors, Fault::missingKey);
    return c;
  }
  c.kms = *s.kms;
  if (s.kcl == nullptr) {
    c.context.key = s.cable;
    detail::fail(c, Stage::factors, Fault::missingKey);
    return c;
  }
  c.kcl = *s.kcl;
  const Outcome<double> kb = nothrow::getKb(s.bias, f, debug);
  if (!kb.ok()) {
    detail::fail(c, Stage::factors, kb.fault);
    return c;
  }
  c.kb = kb.value;
  c.kt = getKt(temperature);
  c.imp_acc = c.basic.value * c.ksl * c.kms * c.kcl * c.kb * c.kt;
  if (options.useKf) {
    c.kf = getKf(f);
    c.imp_acc *= c.kf;
    debugLine(stepLines,
              [&] { return "Using Kf (frequency coefficiant) of " + formatFixed(c.kf, 4, 6); });
  }
  debugLine(stepLines, [&] {
    return "Impedance Measurement Accuracy: " + formatFixed(c.imp_acc, 4, 6) + "%";
  });

  // 4. Phase.
  c.pha_acc = kDegreesPerRadian * (c.imp_acc / kPercent);
  debugLine(stepLines, [&] {
    return "Calculated Phase Measurement Accuracy " + formatFixed(c.pha_acc, 4, 5) + "\u00b0";
  });
  if (options.phaseFloor && c.pha_acc < kPhaseFloor) {
    debugLine(stepLines, [&] {
      return "Calculated Phase Measurement Accuracy (" + formatFixed(c.pha_acc, 4, 5) +
             "\u00b0) below 0.03. Using minimum of 0.03\u00b0.";
    });
    c.pha_acc = kPhaseFloor;
  }

  // 5. Calibration.
  const Outcome<CalibrationAccuracy> cal =
      nothrow::getCalibrationAccuracy(s.source, c.rangeName, v, f, debug);
  if (!cal.ok()) {
    detail::fail(c, Stage::calibration, cal.fault);
    return c;
  }
  c.calibration = cal.value;
  c.abs_acc = c.imp_acc + c.calibration.impedance;
  c.abs_pha = c.pha_acc + c.calibration.phase;
  debugLine(stepLines, [&] {
    return "Absolute Impedance Accuracy: " + formatFixed(c.abs_acc, 4, 6) +
           "%\nAbsolute Phase Accuracy: " + formatFixed(c.abs_pha, 4, 5) + "\u00b0";
  });

  // 6. D and the limits.
  c.abs_d = portable::tan(kRadiansPerDegree * c.abs_pha);
  c.upper = z * (1 + c.abs_acc / kPercent);
  c.lower = z * (1 - c.abs_acc / kPercent);
  return c;
}

}  // namespace calcmod::detail
