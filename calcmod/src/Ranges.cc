// SPDX-License-Identifier: MIT
#include "calcmod/Ranges.h"

#include <algorithm>
#include <array>
#include <cstdint>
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

constexpr bool inImpedanceBand(const Accuracy& row, double z) {
  return row.imp_l <= z && z < row.imp_h;
}

constexpr bool inFrequencyBand(const Accuracy& row, double f) {
  return f <= row.freq_h && (row.freq_l < f || (f == kLowestFrequency && row.freq_l <= f));
}

constexpr bool inNoGuaranteeBand(const Accuracy& row, double z, double f) {
  return inImpedanceBand(row, z) && row.freq_l <= f && f <= row.freq_h;
}

constexpr const Accuracy* firstMatch(std::span<const Accuracy> rows, double z, double f) {
  for (const Accuracy& row : rows) {
    if (inImpedanceBand(row, z) && inFrequencyBand(row, f)) return &row;
  }
  return nullptr;
}

// --- the per-band index of the accuracy rows ----------------------------------------------------
// Every row edge of a table set cuts its axis into classes: class 2k + 1 is edge k itself, class
// 2k the open span below it, class 2N everything above the last edge. The rows compare a point
// with their edges only, so every point of a pair of classes selects the same row: the row is
// looked up instead of scanned for, without branches that follow the data.

// Places for the edges of an axis: a power of two, for the binary search. The last places hold
// +inf, which bounds the search; at least the last one is such.
constexpr double kNoEdge = std::numeric_limits<double>::infinity();

template <std::size_t Places>
struct Axis {
  static_assert(Places == 16 || Places == 32);
  static constexpr std::size_t kClasses = 2 * Places;

  std::array<double, Places> edges{};  // ascending and distinct, then +inf
  std::size_t count = 0;

  // How many edges lie below x, by a search without branches, and then whether x is the next
  // edge. NaN lies in class 0, as every value below the first edge: it passes no row's test
  // either; +inf is class 2 count + 1, the first place of +inf. The steps are written out:
  // GCC keeps a loop.
  [[gnu::always_inline]] constexpr std::size_t classOf(double x) const noexcept {
    std::size_t below = 0;
    if constexpr (Places == 32) below = static_cast<std::size_t>(edges[15] < x) * 16;
    below += static_cast<std::size_t>(edges[below + 7] < x) * 8;
    below += static_cast<std::size_t>(edges[below + 3] < x) * 4;
    below += static_cast<std::size_t>(edges[below + 1] < x) * 2;
    below += static_cast<std::size_t>(edges[below] < x);
    return 2 * below + (edges[below] == x);
  }

  // A value of class c.
  constexpr double representative(std::size_t c) const noexcept {
    if (c % 2 == 1) return edges[c / 2];
    const double first = edges[0];
    const double last = edges[count - 1];
    if (c == 0) return first - (first < 0 ? -first : first) - 1;
    if (c == 2 * count) return last + (last < 0 ? -last : last) + 1;
    return (edges[c / 2 - 1] + edges[c / 2]) / 2;
  }

  // The axis of these edges, in any order and repeated.
  template <std::size_t N>
  static constexpr Axis of(std::array<double, N> all, std::size_t n) {
    std::sort(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n));
    Axis axis;
    axis.edges.fill(kNoEdge);
    for (std::size_t i = 0; i < n; ++i) {
      if (axis.count == 0 || axis.edges[axis.count - 1] != all[i]) {
        if (axis.count + 1 == Places || all[i] == kNoEdge) {
          throw "a table has more edges than the index holds, or an infinite one";
        }
        axis.edges[axis.count++] = all[i];
      }
    }
    for (std::size_t c = 0; c <= 2 * axis.count + 1; ++c) {
      if (axis.classOf(axis.representative(c)) != c) throw "a class's value lies in another class";
    }
    return axis;
  }
};

template <typename Edge>
constexpr Axis<16> axisOf(const AccuracyChoice& choice, Edge edge) {
  std::array<double, 4 * (std::size(accuracy_ranges_100R) + std::size(accuracy_ranges_100R_abng))>
      all{};
  std::size_t n = 0;
  for (const std::span<const Accuracy> table : {choice.main, choice.noGuarantee}) {
    for (const Accuracy& row : table) {
      const auto [low, high] = edge(row);
      all[n++] = low;
      all[n++] = high;
    }
  }
  return Axis<16>::of(all, n);
}

// The row a class pair selects: a main row by its place, a no-guarantee row after them, or none.
constexpr std::uint8_t kNoRow = 0xff;

struct RowIndex {
  Axis<16> z;
  Axis<16> f;
  std::array<std::array<std::uint8_t, Axis<16>::kClasses>, Axis<16>::kClasses> row{};
};

// Built by the very scans of the rows, at one value of each class.
constexpr RowIndex indexOf(const AccuracyChoice& choice) {
  RowIndex index;
  index.z = axisOf(choice, [](const Accuracy& row) { return std::pair{row.imp_l, row.imp_h}; });
  index.f = axisOf(choice, [](const Accuracy& row) { return std::pair{row.freq_l, row.freq_h}; });
  if (index.f.classOf(kLowestFrequency) % 2 == 0) throw "the lowest frequency is not an edge";
  for (auto& line : index.row) line.fill(kNoRow);
  for (std::size_t zc = 0; zc <= 2 * index.z.count + 1; ++zc) {
    const double z = index.z.representative(zc);
    for (std::size_t fc = 0; fc <= 2 * index.f.count + 1; ++fc) {
      const double f = index.f.representative(fc);
      std::uint8_t& place = index.row[zc][fc];
      // By position, not by pointer: GCC's UBSan makes a pointer's null test non-constant.
      for (std::size_t k = 0; k < choice.main.size() && place == kNoRow; ++k) {
        const Accuracy& row = choice.main[k];
        if (inImpedanceBand(row, z) && inFrequencyBand(row, f))
          place = static_cast<std::uint8_t>(k);
      }
      if (place != kNoRow) continue;
      for (std::size_t k = 0; k < choice.noGuarantee.size(); ++k) {
        if (inNoGuaranteeBand(choice.noGuarantee[k], z, f)) {
          place = static_cast<std::uint8_t>(choice.main.size() + k);
          break;
        }
      }
    }
  }
  return index;
}

constexpr RowIndex kQuorinIndex = indexOf(kQuorin);
constexpr RowIndex kPelkarIndex = indexOf(kPelkar);
constexpr RowIndex k10RIndex = indexOf(k10R);

const RowIndex& indexFor(const AccuracyChoice* choice) {
  return choice == &kQuorin ? kQuorinIndex : choice == &kPelkar ? kPelkarIndex : k10RIndex;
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

constexpr bool holds(const Range& row, double z) { return row.imp_l <= z && z <= row.imp_h; }

// The measurement range of each class of impedance: of overlapping ranges "10R" takes the lower
// one and "100R" the next. Built by the scan it stands for, at one value of each class.
constexpr std::uint8_t kNoRange = 0xff;

struct RangeIndex {
  Axis<32> z;
  std::array<std::uint8_t, Axis<32>::kClasses> range{};
};

constexpr std::size_t rangeOf(std::span<const Range> table, std::size_t wanted, double z) {
  std::size_t first = kNoRange;
  std::size_t found = 0;
  for (std::size_t k = 0; k < table.size(); ++k) {
    if (!holds(table[k], z)) continue;
    if (first == kNoRange) first = k;
    if (++found == wanted) return k;
  }
  return first;
}

template <std::size_t N>
constexpr RangeIndex rangeIndexOf(const Range (&table)[N], std::size_t wanted) {
  std::array<double, 2 * N> all{};
  for (std::size_t k = 0; k < N; ++k) {
    all[2 * k] = table[k].imp_l;
    all[2 * k + 1] = table[k].imp_h;
  }
  RangeIndex index;
  index.z = Axis<32>::of(all, all.size());
  index.range.fill(kNoRange);
  for (std::size_t c = 0; c <= 2 * index.z.count + 1; ++c) {
    index.range[c] = static_cast<std::uint8_t>(rangeOf(table, wanted, index.z.representative(c)));
  }
  return index;
}

constexpr RangeIndex kRanges100R = rangeIndexOf(r100_ranges, 2);
constexpr RangeIndex kRanges10R = rangeIndexOf(r10_ranges, 1);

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

Outcome<const Accuracy*> getAccuracyRange(Source r_source, double z, double f, Model model,
                                          bool generous, bool debug) {
  const AccuracyChoice* choice = chooseTables(r_source, model);
  if (choice == nullptr) return {nullptr, Fault::invalidSource};
  const RowIndex& index = indexFor(choice);
  const std::size_t place = index.row[index.z.classOf(z)][index.f.classOf(f)];
  const std::size_t mainRows = choice->main.size();
  if (place < mainRows) return {identified(choice->main[place], choice->label, debug)};
  if (generous) {
    if (const Accuracy* row = firstMatch(choice->generous, z, f)) {
      return {identified(*row, choice->label, debug)};
    }
  }
  if (place != kNoRow) {
    return {identified(choice->noGuarantee[place - mainRows], choice->noGuaranteeLabel, debug)};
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

Outcome<const Range*> getMeasurementRange(Source r_source, double z) {
  const auto table = measurementTable(r_source);
  if (!table) return {nullptr, Fault::invalidMeasurementSource};
  const RangeIndex& index = r_source == Source::r10 ? kRanges10R : kRanges100R;
  const std::size_t k = index.range[index.z.classOf(z)];
  if (k != kNoRange) return {&(*table)[k]};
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
