// SPDX-License-Identifier: MIT
// The one composition of the accuracy of a point: basic accuracy, the six factors, phase,
// calibration, then D and the limits. The calculation request and the accuracy evaluation differ
// only in the options.
#pragma once

#include <optional>
#include <string_view>

#include "calcmod/NoThrow.h"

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

/// Composes the accuracy of the point. Throws nothing of its own (only an allocation failure of
/// a debug line passes); a failure is the fault and its stage, and
/// the steps before it keep their values. Writes the rules' debug and printed lines, and with
/// `stepLines` the evaluation's own.
Composition compose(std::string_view device, std::string_view r_source, double z, double f,
                    double v, std::string_view speed, std::string_view cable, std::string_view bias,
                    std::string_view mode, double temperature,
                    const CompositionOptions& options = {});

}  // namespace calcmod
