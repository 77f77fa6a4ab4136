// SPDX-License-Identifier: MIT
// The model's rules in a form that answers failures instead of throwing them, for callers that
// evaluate many points and meet failures often (a thrown exception costs microseconds). Each rule
// writes the same debug and printed lines as its throwing form, which is built on it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "calcmod/Choices.h"
#include "calcmod/Ranges.h"
#include "calcmod/Terms.h"
#include "calcmod/Voltage.h"

namespace calcmod {

/// Why a rule gave no answer. Each fault is one failure of the throwing form; faultMessage
/// gives its text.
enum class Fault : std::uint8_t {
  none,
  zeroDivision,               ///< ZeroDivisionError
  invalidSource,              ///< "Invalid source impedance given. Use "10R" or "100R""
  outOfRange,                 ///< no accuracy range holds the point
  noCorrectionBand,           ///< getBasicAccuracy has no band for the frequency
  rdcOutOfRange,              ///< "RDC impedance out of range (>100MEG)."
  invalidVoltage,             ///< "Invalid voltage given"
  missingKey,                 ///< a speed or cable text that is not a key (KeyError)
  invalidBias,                ///< "Invalid bias given"
  invalidCalibrationSource,   ///< "Invalid range"
  invalidMeasurementSource,   ///< "invalid source impedance"
  undefinedMeasurementRange,  ///< "Undefined Measurement Range!"
  invalidMode,                ///< "invalid mode given. Use "AC" or "RDC"."
  invalidVoltageSource,       ///< "Incorrect source impance given. Use "100R" or "10R"."
};

/// The exception type that a fault is thrown as.
enum class FaultKind : std::uint8_t { value, zeroDivision, missingKey };

/// What a fault's message names: the point (outOfRange) or the text that is no key (missingKey).
struct FaultContext {
  double z = 0;
  double f = 0;
  std::string_view key;

  static FaultContext point(double z, double f) noexcept { return {z, f, {}}; }
  static FaultContext text(std::string_view key) noexcept { return {0, 0, key}; }
};

/// The exception type of `fault`.
FaultKind faultKind(Fault fault) noexcept;

/// The message that the throwing form carries for `fault`, built from `context` where the
/// message names something.
std::string faultMessage(Fault fault, const FaultContext& context = {});

/// Throws the exception of `fault` with its message.
[[noreturn]] void throwFault(Fault fault, const FaultContext& context = {});

/// A rule's answer: `value` when `fault` is Fault::none.
template <typename T>
struct Outcome {
  T value{};
  Fault fault = Fault::none;

  bool ok() const noexcept { return fault == Fault::none; }
};

/// The value of `outcome`, or its fault thrown.
template <typename T>
T valueOrThrow(const Outcome<T>& outcome, const FaultContext& context = {}) {
  if (!outcome.ok()) throwFault(outcome.fault, context);
  return outcome.value;
}

/// The AC or DC basic accuracy with its parts, percent.
struct BasicAccuracy {
  double figure = 0;      ///< the row's figure, or the DC figure
  double correction = 0;  ///< impedance-dependent
  double value = 0;       ///< figure + correction
};

namespace nothrow {

Outcome<const Accuracy*> getAccuracyRange(std::string_view r_source, double z, double f,
                                          std::string_view model, bool generous = false);
Outcome<RangeMatches> getMeasurementRanges(std::string_view r_source, double z);
Outcome<const Range*> getMeasurementRange(std::string_view r_source, double z);
Outcome<BasicAccuracy> getBasicAccuracy(std::string_view model, double accuracy,
                                        std::string_view r_source, double f, double zm);
Outcome<BasicAccuracy> getBasicAccuracyRDC(double zm);
Outcome<double> getKsl(double v);
Outcome<double> getKb(std::string_view bias, double f);
Outcome<CalibrationAccuracy> getCalibrationAccuracy(std::string_view r_source,
                                                    std::string_view range, double v, double f);
/// The voltage range of the point, nullptr when none holds it.
Outcome<const VoltageRange*> getVoltageRange(std::string_view r_source, double z, double f);

// The same rules on settings resolved once; `debug` says whether their debug lines are shown
// (debugEnabled(), asked once for the whole call). The forms above resolve and ask, then call
// these.
Outcome<const Accuracy*> getAccuracyRange(Source r_source, double z, double f, Model model,
                                          bool generous, bool debug);
Outcome<const Range*> getMeasurementRange(Source r_source, double z);
Outcome<BasicAccuracy> getBasicAccuracy(Model model, double accuracy, Source r_source, double f,
                                        double zm, bool debug);
Outcome<BasicAccuracy> getBasicAccuracyRDC(double zm, bool debug);
Outcome<double> getKsl(double v, bool debug);
Outcome<double> getKb(Bias bias, double f, bool debug);
Outcome<CalibrationAccuracy> getCalibrationAccuracy(Source r_source, std::string_view range,
                                                    double v, double f, bool debug);

}  // namespace nothrow
}  // namespace calcmod
