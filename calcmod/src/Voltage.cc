// SPDX-License-Identifier: MIT
#include "calcmod/Voltage.h"

#include <span>
#include <string>

#include "calcmod/Diagnostics.h"
#include "calcmod/Format.h"
#include "calcmod/NoThrow.h"
#include "calcmod/Ranges.h"

namespace calcmod {
namespace {

// The lowest frequency of the tables; a point exactly there belongs to the rows from 4 Hz.
constexpr double kLowestFrequency = 4;

// The voltage tables cover the frequency span of this model's "100R" accuracy tables.
constexpr std::string_view kAccuracyModel = "QUORIN";

bool inFrequencyBand(const VoltageRange& row, double f) {
  if (f == 0) return row.freq_l == 0 && row.freq_h == 0;
  if (f == kLowestFrequency) return row.freq_l == kLowestFrequency;
  return row.freq_l < f && f <= row.freq_h;
}

std::string point(double z, double f) {
  return "Measured impedance (" + formatShortest(z) + ") / frequency (" + formatTruncated(f) + ")";
}

}  // namespace

namespace nothrow {

Outcome<const VoltageRange*> getVoltageRange(std::string_view r_source, double z, double f) {
  std::span<const VoltageRange> table;
  if (r_source == "100R") {
    table = voltage_ranges_100R;
  } else if (r_source == "10R") {
    table = voltage_ranges_10R;
  } else {
    return {nullptr, Fault::invalidVoltageSource};
  }
  for (const VoltageRange& row : table) {
    if (row.imp_l <= z && z < row.imp_h && inFrequencyBand(row, f)) {
      debugLine([&] {
        return "Identified voltage range: " + std::string(row.name) + ": " +
               formatConstant(row.voltage_l) + " to " + formatConstant(row.voltage_h) + "V";
      });
      return {&row};
    }
  }
  return {nullptr};
}

}  // namespace nothrow

std::optional<std::reference_wrapper<const VoltageRange>> getVoltageRange(std::string_view r_source,
                                                                          double z, double f) {
  const VoltageRange* row = valueOrThrow(nothrow::getVoltageRange(r_source, z, f));
  if (row == nullptr) return std::nullopt;
  return std::cref(*row);
}

bool isValidMeasurementPoint(double z, double f, double v, std::string_view /*range*/,
                             std::string_view r_source) {
  const auto row = nothrow::getAccuracyRange(r_source, z, f, kAccuracyModel);
  // An unknown source is the caller's error, not a point outside the tables.
  if (row.fault == Fault::invalidSource) throwFault(row.fault);
  if (!row.ok()) {
    debugLine([&] { return point(z, f) + ": Accuracy out of range!"; });
    return false;
  }
  const VoltageRange* v_range = valueOrThrow(nothrow::getVoltageRange(r_source, z, f));
  if (v_range == nullptr || !permits(*v_range, v)) {
    debugLine([&] { return point(z, f) + ": invalid voltage!"; });
    return false;
  }
  return true;
}

}  // namespace calcmod
