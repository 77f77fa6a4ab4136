// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace calcmod {

/// One accuracy range: an impedance band by a frequency band with its accuracy figure.
struct Accuracy {
  std::string_view name;  ///< row letter; a generous row adds "G"
  double imp_l;           ///< ohms, inclusive
  double imp_h;           ///< ohms, exclusive
  double freq_l;          ///< hertz, exclusive (inclusive at exactly 4 Hz and in no-guarantee rows)
  double freq_h;          ///< hertz, inclusive
  double value;           ///< percent; 0 marks a range without guaranteed accuracy
};

/// One measurement range of a source impedance; both impedance bounds are inclusive.
struct Range {
  std::string_view name;      ///< range designation, such as "3R", "1K", "10MEG"
  std::string_view r_source;  ///< "100R" or "10R"
  double imp_l;               ///< ohms
  double imp_h;               ///< ohms
};

// clang-format off
// Accuracy ranges, source "100R", model "QUORIN". Ohms, hertz, percent.
inline constexpr Accuracy accuracy_ranges_100R[] = {
    {"A",   1e7, 1e8,   4,   1e4, 2},
    {"B",   1e6, 1e7,   4,   1e5, 0.5},
    {"C",   3e5, 1e6,   4,   1e6, 0.2},
    {"D",    30, 3e5,   4,    50, 0.2},
    {"E",     3,  30,   4,   1e6, 0.2},
    {"F",   0.3,   3,   4,   5e6, 0.5},
    {"G",   0.1, 0.3,   4,   1e6, 2},
    {"H",   1e5, 3e5,  50,   1e5, 0.1},
    {"I",   100, 1e5,  50,   100, 0.1},
    {"J",   100, 1e5, 100,   1e4, 0.05},
    {"K",    30, 100,  50,   1e5, 0.1},
    {"L",   100, 1e5, 1e4,   1e5, 0.1},
    {"M",    30, 3e5, 1e5,   1e6, 0.2},
    {"N",     3, 1e5, 1e6,   5e6, 0.5},
    {"O",     3, 1e4, 5e6,   1e7, 1},
};

// Generous rows of the "QUORIN" table: the table's impedance edges moved out by 5 %.
inline constexpr Accuracy accuracy_ranges_100R_generous[] = {
    {"AG",   1e7, 1.05e8, 4, 1e4, 2},
    {"GG", 0.095,    0.3, 4, 1e6, 2},
};

// No-guarantee rows of the "QUORIN" table (figure 0); lower frequency bound inclusive.
inline constexpr Accuracy accuracy_ranges_100R_abng[] = {
    {"P", 1e7, 1e8, 1e4, 1e5, 0},
    {"Q", 1e6, 1e7, 1e5, 1e6, 0},
    {"R", 1e5, 1e6, 1e6, 5e6, 0},
    {"S", 1e4, 1e5, 5e6, 1e7, 0},
    {"T", 0.3,   3, 5e6, 1e7, 0},
    {"U", 0.1, 0.3, 1e6, 1e7, 0},
};

// Accuracy ranges, source "100R", model "PELKAR". Ohms, hertz, percent.
inline constexpr Accuracy accuracy_ranges_100R_PELKAR[] = {
    {"A",   1e7, 1e8,   4,   1e4, 2},
    {"B",   1e6, 1e7,   4,   5e4, 0.5},
    {"C",   3e5, 1e6,   4,   1e5, 0.2},
    {"D",    30, 3e5,   4,    50, 0.2},
    {"E",     3,  30,   4,   1e5, 0.2},
    {"F",   0.3,   3,   4,   3e5, 0.5},
    {"G",   0.1, 0.3,   4,   3e5, 2},
    {"H",   1e5, 3e5,  50,   2e4, 0.1},
    {"I",   100, 1e5,  50,   100, 0.1},
    {"J",   100, 1e5, 100,   1e4, 0.05},
    {"K",    30, 100,  50,   2e4, 0.1},
    {"L",   100, 1e5, 1e4,   2e4, 0.1},
    {"M",    30, 3e5, 2e4,   1e5, 0.2},
    {"N",     3, 1e4, 1e5,   3e5, 0.5},
    {"O",   1e4, 1e5, 1e5, 2.5e5, 0.5},
};

// Generous rows of the "PELKAR" table.
inline constexpr Accuracy accuracy_ranges_100R_PELKAR_generous[] = {
    {"AG",   1e7, 1.05e8, 4, 1e4, 2},
    {"GG", 0.095,    0.3, 4, 3e5, 2},
};

// No-guarantee rows of the "PELKAR" table (figure 0); lower frequency bound inclusive.
inline constexpr Accuracy accuracy_ranges_100R_PELKAR_abng[] = {
    {"P", 1e7, 1e8,   1e4, 3e5, 0},
    {"Q", 1e6, 1e7,   5e4, 3e5, 0},
    {"R", 1e5, 1e6,   1e5, 3e5, 0},
    {"S", 1e4, 1e5, 2.5e5, 3e5, 0},
};

// Accuracy ranges, source "10R", either model. Ohms, hertz, percent.
inline constexpr Accuracy accuracy_ranges_10R[] = {
    {"A",    3, 100,   4,  50, 0.2},
    {"B",  0.3,   3,   4, 1e6, 0.2},
    {"C", 0.03, 0.3,   4, 1e6, 0.5},
    {"D", 0.01, 0.03,  4, 1e6, 2},
    {"E",   10, 100,  50, 100, 0.1},
    {"F",    3,  10,  50, 2e4, 0.1},
    {"G",   10, 100, 100, 1e4, 0.05},
    {"H",   10, 100, 1e4, 2e4, 0.1},
    {"I",    3, 100, 2e4, 1e6, 0.2},
};

// Generous rows of the "10R" table.
inline constexpr Accuracy accuracy_ranges_10R_generous[] = {
    {"AG",      3,  105,   4,  50, 0.2},
    {"EG",     10,  105,  50, 100, 0.1},
    {"GG",     10,  105, 100, 1e4, 0.05},
    {"HG",     10,  105, 1e4, 2e4, 0.1},
    {"IG",      3,  105, 2e4, 1e6, 0.2},
    {"DG", 0.0095, 0.03,   4, 1e6, 2},
};

// Measurement ranges, source "100R". Ohms; "3MEG" reaches 100 MΩ and "10MEG" starts at 9.9 MΩ.
inline constexpr Range r100_ranges[] = {
    {"3R",    "100R",   0.1,  3.3},
    {"10R",   "100R",     3,   11},
    {"100R",  "100R",    10,  300},
    {"300R",  "100R",   270, 1000},
    {"1K",    "100R",   900, 3000},
    {"3K",    "100R",  2700,  1e4},
    {"10K",   "100R",  9000,  3e4},
    {"30K",   "100R", 2.7e4,  1e5},
    {"100K",  "100R",   9e4,  3e5},
    {"300K",  "100R", 2.7e5,  1e6},
    {"1MEG",  "100R",   9e5,  3e6},
    {"3MEG",  "100R", 2.7e6,  1e8},
    {"10MEG", "100R", 9.9e6,  3e7},
    {"30MEG", "100R", 2.7e7,  1e8},
};

// Measurement ranges, source "10R". Ohms.
inline constexpr Range r10_ranges[] = {
    {"0.3R", "10R", 0.01, 0.33},
    {"1R",   "10R",  0.3,  1.1},
    {"10R",  "10R",    1,   30},
    {"30R",  "10R",   27,  105},
};
// clang-format on

/// The measurement ranges that hold an impedance, in table order; never allocates.
class RangeMatches {
 public:
  using const_iterator = const Range* const*;
  std::size_t size() const noexcept { return count_; }
  bool empty() const noexcept { return count_ == 0; }
  const Range& operator[](std::size_t i) const noexcept { return *rows_[i]; }
  const_iterator begin() const noexcept { return rows_.data(); }
  const_iterator end() const noexcept { return rows_.data() + count_; }
  void push_back(const Range& row) noexcept { rows_[count_++] = &row; }

 private:
  static constexpr std::size_t kCapacity = std::size(r100_ranges);
  std::array<const Range*, kCapacity> rows_;  // only the first count_ are set
  std::size_t count_ = 0;
};

/// Which kind of table a row of the accuracy tables belongs to.
enum class RowClass : std::uint8_t { main, generous, noGuarantee };

/// The table of an accuracy row: its name ("accuracy_ranges_100R_abng") and kind.
struct RowOrigin {
  std::string_view table;
  RowClass rowClass;
};

/// The table that holds `row`, which must be a row of the accuracy tables.
RowOrigin originOf(const Accuracy& row) noexcept;

/// The span that the accuracy tables of a source and model cover, generous rows left out:
/// impedances from `imp_l` to below `imp_h`, frequencies from `freq_l` to `freq_h` (both
/// included). Empty for a source or model that has no tables.
struct Span {
  double imp_l;
  double imp_h;
  double freq_l;
  double freq_h;
};
std::optional<Span> accuracySpan(std::string_view r_source, std::string_view model) noexcept;

/// The impedances that the measurement ranges of a source hold, both ends included (only
/// `imp_l` and `imp_h` are set). Empty for an unknown source.
std::optional<Span> measurementSpan(std::string_view r_source) noexcept;

/// Selects the accuracy range that holds impedance `z` (ohms) at frequency `f` (hertz): the first
/// matching main row (then generous row, when `generous`), else the first no-guarantee row.
/// Throws ValueError for an unknown source or model, or when no row holds the point.
const Accuracy& getAccuracyRange(std::string_view r_source, double z, double f,
                                 std::string_view model, bool generous = false);

/// Every measurement range of `r_source` that holds `z`, in table order; possibly empty, in which
/// case "No measurement range identified!" is printed. Throws ValueError for an unknown source.
RangeMatches getMeasurementRanges(std::string_view r_source, double z);

/// The one measurement range that applies to `z`: of several, the first for "10R" and the
/// second for "100R". Throws ValueError when none holds `z`.
const Range& getMeasurementRange(std::string_view r_source, double z);

}  // namespace calcmod
