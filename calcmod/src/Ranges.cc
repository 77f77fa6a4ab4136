// SPDX-License-Identifier: MIT
#include "calcmod/Ranges.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <span>
#include <string>

#include "calcmod/Diagnostics.h"
#include "calcmod/Errors.h"
#include "calcmod/Format.h"
#include "calcmod/NoThrow.h"

namespace calcmod {
namespace {

// The lowest frequency of the tables; a point exactly there belongs to the lowest band.
constexpr double kLowestFrequency = 4;

// The tables that serve one source and model, with the texts of their debug lines.
struct AccuracyChoice {
  // Searched first for every point.
  std::span<const Accuracy> main;
  // Searched only on request, and only after no main row has matched.
  std::span<const Accuracy> generous;
  // Searched last; may be empty.
  std::span<const Accuracy> noGuarantee;
  std::string_view label;             // "Identified Range (QUORIN): "
  std::string_view noGuaranteeLabel;  // "Identified Range (QUORIN) (NO guaranteed accuracy!): "
};

constexpr AccuracyChoice kQuorin{
    accuracy_ranges_100R, accuracy_ranges_100R_generous, accuracy_ranges_100R_abng,
    "Identified Range (QUORIN): ", "Identified Range (QUORIN) (NO guaranteed accuracy!): "};
constexpr AccuracyChoice kPelkar{accuracy_ranges_100R_PELKAR, accuracy_ranges_100R_PELKAR_generous,
                                 accuracy_ranges_100R_PELKAR_abng, "Identified Range (PELKAR): ",
                                 "Identified Range (PELKAR)(NO guaranteed accuracy!): "};
// The empty third table makes the last search of getAccuracyRange run over nothing, so the empty
// label is not printed.
constexpr AccuracyChoice k10R{
    accuracy_ranges_10R, accuracy_ranges_10R_generous, {}, "Identified Range: ", {}};

// The model matters only for the 100R source; 10R has one set of tables for any model. Null means
// that no tables exist for the combination, and callers must test for it.
const AccuracyChoice* chooseTables(Source r_source, Model model) {
  if (r_source == Source::r100 && model == Model::quorin) return &kQuorin;
  if (r_source == Source::r100 && model == Model::pelkar) return &kPelkar;
  if (r_source == Source::r10) return &k10R;
  return nullptr;
}

// The lower end belongs to the row and the upper end does not: where one row ends and the next
// begins at 100 ohms, a z of 100 goes to the next.
bool inImpedanceBand(const Accuracy& row, double z) { return row.imp_l <= z && z < row.imp_h; }

// Here the upper end belongs to the row and the lower does not, the reverse of impedance: 100 Hz
// fits a row ending at 100, not one starting there. At exactly 4 Hz the second condition lets in a
// row that starts at 4, which the strict comparison would refuse. A NaN fits no row.
bool inFrequencyBand(const Accuracy& row, double f) {
  return f <= row.freq_h && (row.freq_l < f || (f == kLowestFrequency && row.freq_l <= f));
}

// Table order decides between overlapping rows. The result points into the table itself, which
// originOf relies on.
const Accuracy* firstMatch(std::span<const Accuracy> rows, double z, double f) {
  for (const Accuracy& row : rows) {
    if (inImpedanceBand(row, z) && inFrequencyBand(row, f)) return &row;
  }
  return nullptr;
}

// Passes the row through so that the search can report and return it in one expression. It returns
// the address of its argument, so the argument must be a table row and not a temporary copy.
const Accuracy* identified(const Accuracy& row, std::string_view label, bool debug) {
  debugLine(debug, [&] {
    return std::string(label).append(row.name).append(" (").append(formatConstant(row.value)) +
           "%)";
  });
  return &row;
}

constexpr std::string_view kNoMeasurementRange = "No measurement range identified!";

std::optional<std::span<const Range>> measurementTable(Source r_source) {
  if (r_source == Source::r100) return r100_ranges;
  if (r_source == Source::r10) return r10_ranges;
  return std::nullopt;
}

// Both ends count, unlike the accuracy bands, so a z on an end shared by two ranges is held by
// both.
bool holds(const Range& row, double z) { return row.imp_l <= z && z <= row.imp_h; }

// Compares addresses, not contents: a copy of a row lies in no table.
bool inTable(const Accuracy& row, std::span<const Accuracy> table) {
  return !table.empty() && &row >= table.data() && &row < table.data() + table.size();
}

// An empty table leaves the span as it was.
void widen(Span& span, std::span<const Accuracy> rows) {
  for (const Accuracy& row : rows) {
    span.imp_l = std::min(span.imp_l, row.imp_l);
    span.imp_h = std::max(span.imp_h, row.imp_h);
    span.freq_l = std::min(span.freq_l, row.freq_l);
    span.freq_h = std::max(span.freq_h, row.freq_h);
  }
}

constexpr double kInfinity = std::numeric_limits<double>::infinity();

}  // namespace

// Finds the table that a row was taken from by the row's address, so pass the reference a search
// returned, not a copy.
RowOrigin originOf(const Accuracy& row) noexcept {
  struct Named {
    std::span<const Accuracy> table;
    std::string_view name;
    RowClass rowClass;
  };
  const Named tables[] = {
      {accuracy_ranges_100R, "accuracy_ranges_100R", RowClass::main},
      {accuracy_ranges_100R_generous, "accuracy_ranges_100R_generous", RowClass::generous},
      {accuracy_ranges_100R_abng, "accuracy_ranges_100R_abng", RowClass::noGuarantee},
      {accuracy_ranges_100R_PELKAR, "accuracy_ranges_100R_PELKAR", RowClass::main},
      {accuracy_ranges_100R_PELKAR_generous, "accuracy_ranges_100R_PELKAR_generous",
       RowClass::generous},
      {accuracy_ranges_100R_PELKAR_abng, "accuracy_ranges_100R_PELKAR_abng", RowClass::noGuarantee},
      {accuracy_ranges_10R, "accuracy_ranges_10R", RowClass::main},
      {accuracy_ranges_10R_generous, "accuracy_ranges_10R_generous", RowClass::generous},
  };
  for (const Named& t : tables) {
    if (inTable(row, t.table)) return {t.name, t.rowClass};
  }
  // A row from elsewhere, such as a copy, gets an empty name. Its class is then inferred from the
  // value alone, where 0 means no guarantee; a copied generous row comes out as main.
  return {{}, row.value == 0 ? RowClass::noGuarantee : RowClass::main};
}

// Gives the outer limits of the main and no-guarantee rows; generous rows are left out. It is a
// bounding box, so a point inside it may still match no row.
std::optional<Span> accuracySpan(std::string_view r_source, std::string_view model) noexcept {
  const AccuracyChoice* choice = chooseTables(sourceOf(r_source), modelOf(model));
  if (choice == nullptr) return std::nullopt;
  // Starts inverted, so that the first row replaces all four limits.
  Span span{kInfinity, -kInfinity, kInfinity, -kInfinity};
  widen(span, choice->main);
  widen(span, choice->noGuarantee);
  return span;
}

std::optional<Span> measurementSpan(std::string_view r_source) noexcept {
  const auto table = measurementTable(sourceOf(r_source));
  if (!table) return std::nullopt;
  // Only impedance is collected here; the two zero frequency ends state no limit.
  Span span{kInfinity, -kInfinity, 0, 0};
  for (const Range& row : *table) {
    span.imp_l = std::min(span.imp_l, row.imp_l);
    span.imp_h = std::max(span.imp_h, row.imp_h);
  }
  return span;
}

namespace nothrow {

// Searches main, then generous, then no-guarantee rows, so a point is called unguaranteed only
// when the earlier tables have failed. Reports through the outcome: a missing set of tables gives
// invalidSource, a point without a row gives outOfRange.
Outcome<const Accuracy*> getAccuracyRange(Source r_source, double z, double f, Model model,
                                          bool generous, bool debug) {
  const AccuracyChoice* choice = chooseTables(r_source, model);
  if (choice == nullptr) return {nullptr, Fault::invalidSource};
  if (const Accuracy* row = firstMatch(choice->main, z, f)) {
    return {identified(*row, choice->label, debug)};
  }
  if (generous) {
    if (const Accuracy* row = firstMatch(choice->generous, z, f)) {
      // Generous rows are reported under the same label as main rows.
      return {identified(*row, choice->label, debug)};
    }
  }
  for (const Accuracy& row : choice->noGuarantee) {
    // Includes both frequency ends, which is why firstMatch is not used: a row from 100 Hz takes a
    // point at exactly 100 Hz here.
    if (inImpedanceBand(row, z) && row.freq_l <= f && f <= row.freq_h) {
      return {identified(row, choice->noGuaranteeLabel, debug)};
    }
  }
  return {nullptr, Fault::outOfRange};
}

Outcome<const Accuracy*> getAccuracyRange(std::string_view r_source, double z, double f,
                                          std::string_view model, bool generous) {
  return getAccuracyRange(sourceOf(r_source), z, f, modelOf(model), generous, debugEnabled());
}

// Collects every range that holds z, in table order. Finding none is not a fault here: a line is
// printed and the list comes back empty, whereas getMeasurementRange reports a fault.
Outcome<RangeMatches> getMeasurementRanges(std::string_view r_source, double z) {
  const auto table = measurementTable(sourceOf(r_source));
  if (!table) return {{}, Fault::invalidMeasurementSource};
  Outcome<RangeMatches> out;
  for (const Range& row : *table) {
    if (holds(row, z)) out.value.push_back(row);
  }
  if (out.value.empty()) printLine(kNoMeasurementRange);
  return out;
}

// Depends on the table order to tell which of two overlapping ranges comes next. If two ranges
// hold z, "10R" returns the first and "100R" the second.
Outcome<const Range*> getMeasurementRange(Source r_source, double z) {
  const auto table = measurementTable(r_source);
  if (!table) return {nullptr, Fault::invalidMeasurementSource};
  // Of overlapping ranges "10R" takes the lower one and "100R" the next, so the scan can stop at
  // the first or second range that holds z.
  const std::size_t wanted = r_source == Source::r10 ? 1 : 2;
  const Range* first = nullptr;
  std::size_t found = 0;
  for (const Range& row : *table) {
    if (!holds(row, z)) continue;
    if (first == nullptr) first = &row;
    if (++found == wanted) return {&row};
  }
  // Reached with a range only for "100R", when just one range holds z and there is no second to
  // prefer.
  if (first != nullptr) return {first};
  printLine(kNoMeasurementRange);
  return {nullptr, Fault::undefinedMeasurementRange};
}

Outcome<const Range*> getMeasurementRange(std::string_view r_source, double z) {
  return getMeasurementRange(sourceOf(r_source), z);
}

}  // namespace nothrow

// Throwing form of the search. The point goes along as context because the outOfRange message
// quotes z and f. The returned reference points into a constant table, so it stays valid.
const Accuracy& getAccuracyRange(std::string_view r_source, double z, double f,
                                 std::string_view model, bool generous) {
  return *valueOrThrow(nothrow::getAccuracyRange(r_source, z, f, model, generous),
                       FaultContext::point(z, f));
}

// Needs no context, since the message for an invalid source is fixed text.
RangeMatches getMeasurementRanges(std::string_view r_source, double z) {
  return valueOrThrow(nothrow::getMeasurementRanges(r_source, z));
}

// Throws both for an unknown source and for a z that no range holds; in the second case the line
// has already been printed.
const Range& getMeasurementRange(std::string_view r_source, double z) {
  return *valueOrThrow(nothrow::getMeasurementRange(r_source, z));
}

}  // namespace calcmod
