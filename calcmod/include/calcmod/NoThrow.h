// SPDX-License-Identifier: MIT
// The model's rules in a form that answers failures instead of throwing them, for callers that
// evaluate many points and meet failures often (a thrown exception costs microseconds). Each rule
// writes the same debug and printed lines as its throwing form, which is built on it.
#pragma once

#include <cstdint>
#include <string_view>

#include "calcmod/Ranges.h"
#include "calcmod/Terms.h"

namespace calcmod {

/// Why a rule gave no answer. Each fault is one failure of the throwing form.
enum class Fault : std::uint8_t {
  none,
  zeroDivision,               ///< ZeroDivisionError
  invalidSource,              ///< "Invalid source impedance given. Use "10R" or "100R""
  outOfRange,                 ///< no accuracy range holds the point
  noCorrectionBand,           ///< getBasicAccuracy has no band for the frequency
  rdcOutOfRange,              ///< "RDC impedance out of range (>100MEG)."
  invalidVoltage,             ///< "Invalid voltage given"
  invalidBias,                ///< "Invalid bias given"
  invalidCalibrationSource,   ///< "Invalid range"
  invalidMeasurementSource,   ///< "invalid source impedance"
  undefinedMeasurementRange,  ///< "Undefined Measurement Range!"
  invalidMode,                ///< "invalid mode given. Use "AC" or "RDC"."
};

/// A rule's answer: `value` when `fault` is Fault::none.
template <typename T>
struct Outcome {
  T value{};
  Fault fault = Fault::none;

  bool ok() const noexcept { return fault == Fault::none; }
};

/// Throws the exception of `fault`, with its fixed message. Fault::outOfRange, whose message
/// names the point, is thrown by getAccuracyRange itself.
[[noreturn]] void throwFault(Fault fault);

/// The value of `outcome`, or its fault thrown.
template <typename T>
T valueOrThrow(const Outcome<T>& outcome) {
  if (!outcome.ok()) throwFault(outcome.fault);
  return outcome.value;
}

namespace nothrow {

Outcome<const Accuracy*> getAccuracyRange(std::string_view r_source, double z, double f,
                                          std::string_view model, bool generous = false);
Outcome<RangeMatches> getMeasurementRanges(std::string_view r_source, double z);
Outcome<const Range*> getMeasurementRange(std::string_view r_source, double z);
Outcome<double> getBasicAccuracy(std::string_view model, double accuracy, std::string_view r_source,
                                 double f, double zm);
Outcome<double> getBasicAccuracyRDC(double zm);
Outcome<double> getKsl(double v);
Outcome<double> getKb(std::string_view bias, double f);
Outcome<CalibrationAccuracy> getCalibrationAccuracy(std::string_view r_source,
                                                    std::string_view range, double v, double f);

}  // namespace nothrow
}  // namespace calcmod
