// SPDX-License-Identifier: MIT
#include "calcmod/Evaluation.h"

#include <numbers>
#include <optional>
#include <string>

#include "calcmod/Diagnostics.h"
#include "calcmod/Errors.h"
#include "calcmod/Format.h"
#include "calcmod/Ranges.h"
#include "calcmod/Terms.h"

namespace calcmod {
namespace {

constexpr double kPercent = 100;
constexpr double kDegreesPerRadian = 180 / std::numbers::pi;
constexpr double kPhaseFloor = 0.03;  // degrees

// The AC basic accuracy in percent, or nothing when the point has no accuracy figure.
std::optional<double> basicAccuracyAC(double z, double f, std::string_view r_source,
                                      std::string_view device, bool generous) {
  try {
    const Accuracy& row = getAccuracyRange(r_source, z, f, device, generous);
    if (row.value == 0) return std::nullopt;  // no guaranteed accuracy
    return getBasicAccuracy(device, row.value, r_source, f, z);
  } catch (const ValueError&) {
    printLine("Measured impedance (" + formatShortest(z) + ") / frequency (" + formatGeneral(f) +
              ") combination out of range. Setting accuracy to 0.");
    return std::nullopt;
  }
}

}  // namespace

std::pair<double, double> getAccuracy(double z, double f, double v, std::string_view r_source,
                                      std::string_view range, std::string_view speed,
                                      double temperature, std::string_view cable,
                                      std::string_view bias, std::string_view device,
                                      std::string_view mode, bool generous, bool useKf) {
  double basic_accuracy;
  if (mode == "RDC") {
    basic_accuracy = getBasicAccuracyRDC(z);
  } else if (mode == "AC") {
    const std::optional<double> basic = basicAccuracyAC(z, f, r_source, device, generous);
    if (!basic) return {0, 0};
    basic_accuracy = *basic;
  } else {
    throw ValueError(R"(invalid mode given. Use "AC" or "RDC".)");
  }

  // Left to right: an earlier factor's failure is the one reported.
  double impedance_measurement_accuracy = basic_accuracy * getKsl(v);
  impedance_measurement_accuracy *= Kms[speed];
  impedance_measurement_accuracy *= Kcl[cable];
  impedance_measurement_accuracy *= getKb(bias, f);
  impedance_measurement_accuracy *= getKt(temperature);
  if (useKf) {
    const double kf = getKf(f);
    impedance_measurement_accuracy *= kf;
    debugLine([&] { return "Using Kf (frequency coefficiant) of " + formatFixed(kf, 4, 6); });
  }
  debugLine([&] {
    return "Impedance Measurement Accuracy: " + formatFixed(impedance_measurement_accuracy, 4, 6) +
           "%";
  });

  double phase_measurement_accuracy =
      kDegreesPerRadian * (impedance_measurement_accuracy / kPercent);
  debugLine([&] {
    return "Calculated Phase Measurement Accuracy " +
           formatFixed(phase_measurement_accuracy, 4, 5) + "\u00b0";
  });
  if (phase_measurement_accuracy < kPhaseFloor) {
    debugLine([&] {
      return "Calculated Phase Measurement Accuracy (" +
             formatFixed(phase_measurement_accuracy, 4, 5) +
             "\u00b0) below 0.03. Using minimum of 0.03\u00b0.";
    });
    phase_measurement_accuracy = kPhaseFloor;
  }

  const CalibrationAccuracy calib_accuracy = getCalibrationAccuracy(r_source, range, v, f);
  const double absolute_impedance_accuracy =
      impedance_measurement_accuracy + calib_accuracy.impedance;
  const double absolute_phase_accuracy = phase_measurement_accuracy + calib_accuracy.phase;
  debugLine([&] {
    return "Absolute Impedance Accuracy: " + formatFixed(absolute_impedance_accuracy, 4, 6) +
           "%\nAbsolute Phase Accuracy: " + formatFixed(absolute_phase_accuracy, 4, 5) + "\u00b0";
  });
  return {absolute_impedance_accuracy / kPercent, absolute_phase_accuracy};
}

}  // namespace calcmod
