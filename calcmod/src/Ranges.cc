// SPDX-License-Identifier: MIT
#include "calcmod/Ranges.h"

#include <span>
#include <string>

#include "calcmod/Diagnostics.h"
#include "calcmod/Errors.h"
#include "calcmod/Format.h"

namespace calcmod {
namespace {

// The lowest frequency of the tables; a point exactly there belongs to the lowest band.
constexpr double kLowestFrequency = 4;

// The tables that serve one source and model, with the texts of their debug lines.
struct AccuracyChoice {
  std::span<const Accuracy> main;
  std::span<const Accuracy> generous;
  std::span<const Accuracy> noGuarantee;
  std::string_view label;             // "Identified Range (QUORIN): "
  std::string_view noGuaranteeLabel;  // "Identified Range (QUORIN) (NO guaranteed accuracy!): "
};

constexpr AccuracyChoice kQuorin{accuracy_ranges_100R, accuracy_ranges_100R_generous,
                                 accuracy_ranges_100R_abng, "Identified Range (QUORIN): ",
                                 "Identified Range (QUORIN) (NO guaranteed accuracy!): "};
constexpr AccuracyChoice kPelkar{accuracy_ranges_100R_PELKAR,
                                 accuracy_ranges_100R_PELKAR_generous,
                                 accuracy_ranges_100R_PELKAR_abng, "Identified Range (PELKAR): ",
                                 "Identified Range (PELKAR)(NO guaranteed accuracy!): "};
constexpr AccuracyChoice k10R{accuracy_ranges_10R, accuracy_ranges_10R_generous, {},
                              "Identified Range: ", {}};

const AccuracyChoice& chooseTables(std::string_view r_source, std::string_view model) {
  if (r_source == "100R" && model == "QUORIN") return kQuorin;
  if (r_source == "100R" && model == "PELKAR") return kPelkar;
  if (r_source == "10R") return k10R;
  throw ValueError(R"(Invalid source impedance given. Use "10R" or "100R")");
}

bool inImpedanceBand(const Accuracy& row, double z) { return row.imp_l <= z && z < row.imp_h; }

bool inFrequencyBand(const Accuracy& row, double f) {
  return f <= row.freq_h && (row.freq_l < f || (f == kLowestFrequency && row.freq_l <= f));
}

const Accuracy* firstMatch(std::span<const Accuracy> rows, double z, double f) {
  for (const Accuracy& row : rows) {
    if (inImpedanceBand(row, z) && inFrequencyBand(row, f)) return &row;
  }
  return nullptr;
}

const Accuracy& identified(const Accuracy& row, std::string_view label) {
  debugLine([&] {
    return std::string(label).append(row.name).append(" (").append(formatConstant(row.value)) +
           "%)";
  });
  return row;
}

}  // namespace

const Accuracy& getAccuracyRange(std::string_view r_source, double z, double f,
                                 std::string_view model, bool generous) {
  const AccuracyChoice& choice = chooseTables(r_source, model);
  if (const Accuracy* row = firstMatch(choice.main, z, f)) return identified(*row, choice.label);
  if (generous) {
    if (const Accuracy* row = firstMatch(choice.generous, z, f)) {
      return identified(*row, choice.label);
    }
  }
  for (const Accuracy& row : choice.noGuarantee) {
    if (inImpedanceBand(row, z) && row.freq_l <= f && f <= row.freq_h) {
      return identified(row, choice.noGuaranteeLabel);
    }
  }
  // A frequency that is not finite has no integer part; the message names it as nan or inf.
  throw ValueError("Measured impedance (" + formatShortest(z) + ") / frequency (" +
                   formatTruncated(f) + ") combination out of range!");
}

RangeMatches getMeasurementRanges(std::string_view r_source, double z) {
  std::span<const Range> table;
  if (r_source == "100R") {
    table = r100_ranges;
  } else if (r_source == "10R") {
    table = r10_ranges;
  } else {
    throw ValueError("invalid source impedance");
  }
  RangeMatches matches;
  for (const Range& row : table) {
    if (row.imp_l <= z && z <= row.imp_h) matches.push_back(row);
  }
  if (matches.empty()) printLine("No measurement range identified!");
  return matches;
}

const Range& getMeasurementRange(std::string_view r_source, double z) {
  const RangeMatches matches = getMeasurementRanges(r_source, z);
  if (matches.empty()) throw ValueError("Undefined Measurement Range!");
  if (matches.size() == 1 || r_source == "10R") return matches[0];
  return matches[1];
}

}  // namespace calcmod
