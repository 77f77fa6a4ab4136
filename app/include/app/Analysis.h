// SPDX-License-Identifier: MIT
// The second service object: what the page asks beyond the five operations of `Api`, which keep
// their contract. Each operation has its own source file; add new ones in their own section.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/Api.h"
#include "app/Description.h"
#include "app/ResultFields.h"

namespace app {

// --- assessment -------------------------------------------------------------------------------

/// Why an ambient temperature of `t` degrees Celsius is none: below absolute zero (−273.15 °C).
/// Nothing for any other number; NaN is left to the reader of the number.
std::optional<std::string> temperatureRefusal(double t);

/// A reason of an assessment that is about one setting, for the field of that setting.
struct SettingReason {
  Setting setting;
  std::string reason;
};

/// How a figure of an assessed point reads where it is no figure: under `beyond_meaning` (an
/// absolute accuracy of 100 % or more) the phase and D figures mean nothing, and so does a phase
/// accuracy of 90° or more or a negative D; a lower limit of zero or below bounds nothing. The
/// text ("not meaningful", "no lower limit"), or nothing where the number reads as itself.
std::optional<std::string_view> figureInstead(Field field, double value, Verdict verdict) noexcept;

/// The permitted test signal levels at a point, volts, both ends included.
struct LevelSpan {
  double min = 0;
  double max = 0;
};

/// How the figures of a point came about: each step of the composition with its numbers.
struct Breakdown {
  std::string mode;  ///< "AC" or "RDC"
  /// AC: the selected accuracy range. RDC has none (the DC figure is `figure` below).
  struct Row {
    std::string table;      ///< "accuracy_ranges_100R", "accuracy_ranges_100R_abng", ...
    std::string name;       ///< "J"
    double figure = 0;      ///< percent
    std::string row_class;  ///< "main", "generous" or "no_guarantee"
  };
  std::optional<Row> accuracy_range;
  double figure = 0;      ///< percent: the row's figure, or the DC figure
  double correction = 0;  ///< percent, impedance-dependent
  double basic = 0;       ///< percent: figure + correction
  double ksl = 0, kms = 0, kcl = 0, kb = 0, kt = 0, kf = 0;
  std::string measurement_range;         ///< designation, "300R"
  double range_low = 0, range_high = 0;  ///< ohms, both included
  double calibration_impedance = 0;      ///< percent
  double calibration_phase = 0;          ///< degrees
  Figures unrounded;                     ///< the seven figures before rounding
  Figures rounded;                       ///< the same after rounding (the record's numbers)
};

/// The assessment of one point: the verdict with every reason that applies, the record of
/// `calculation` unchanged, and the breakdown when there are figures.
struct Assessment {
  Verdict verdict = Verdict::outside;
  std::vector<std::string> reasons;          ///< texts for the user, most specific first
  std::optional<LevelSpan> permitted_level;  ///< the point's voltage range, when it has one
  /// The settings out of their span, each with the first reason about it (also in `reasons`).
  std::vector<SettingReason> at_setting;
  /// What `calculation` answers; the failure record at a temperature below absolute zero, where
  /// `calculation` keeps answering the model's figures.
  CalculationResult result;
  std::optional<Breakdown> breakdown;  ///< absent for `outside`
};

// --- grid -------------------------------------------------------------------------------------

/// A setting that an axis of a grid varies.
enum class Quantity : std::uint8_t { impedance, frequency, level, temperature };

/// One axis: `count` values from `from` to `to` (both included), evenly or log-evenly spaced; or,
/// when `values` holds any, exactly those (from, to, count and log are then not read), so that a
/// table reads its decades themselves rather than the nearest spaced values.
struct Axis {
  Quantity quantity = Quantity::frequency;
  double from = 0;
  double to = 0;
  std::uint32_t count = 0;
  bool log = true;
  /// Finite and strictly ascending; positive, or for temperature at or above absolute zero.
  std::vector<double> values = {};
};

/// Largest count of an axis of a map (and so 400 × 400 cells at most).
inline constexpr std::uint32_t kMaxAxisCount = 400;

/// Largest count of the one axis of curves (`y` absent): a sweep of as many values.
inline constexpr std::uint32_t kMaxCurveCount = 100000;

/// A map (both axes) or curves (`y` absent) over the base settings.
struct GridRequest {
  Settings settings;
  Axis x;
  std::optional<Axis> y;
  std::vector<Field> figures;  ///< which of the record's figures, in the order wanted
  /// 0: one per processor, up to 8; 1: the caller alone; fewer when the system gives no more
  unsigned threads = 0;
};

/// The answer of a grid: cell index iy * x.size() + ix; one row when `y` is empty.
/// A border across a grid where the measurement range or the voltage row of the points changes:
/// where `quantity` equals `at`, over the other axis from `from` to `to` (both 0 on a one-axis
/// grid), with the names below and above it ("" where none holds the points).
struct GridBorder {
  enum class Kind : std::uint8_t { measurement_range = 0, voltage_row = 1 };
  Kind kind = Kind::measurement_range;
  Quantity quantity = Quantity::impedance;
  double at = 0;
  double from = 0;
  double to = 0;
  std::string below;
  std::string above;
};

/// Longest name a border carries in the binary form, bytes.
inline constexpr std::size_t kBorderNameBytes = 8;

struct Grid {
  std::vector<double> x;
  std::vector<double> y;
  std::vector<Field> figures;
  /// [figure][cell], NaN where no figure: none at the point, or one beyond a float (the
  /// verdict then says beyond_meaning); never infinite
  std::vector<float> values;
  std::vector<Verdict> status;  ///< [cell]
  /// The borders of the measurement ranges and voltage rows inside the axes (GridBorders.cc).
  std::vector<GridBorder> borders;
  std::size_t cells() const noexcept { return status.size(); }
};

/// The values of an axis as a grid spaces them. Throws GridError as `grid` does.
std::vector<double> axisValues(const Axis& axis);

/// The binary form of a grid: "LCRG", version 2, little-endian. A header of six uint32 (magic,
/// version, nx, ny, figures, borders), float64 axes, float32 figures [figure][cell], one status
/// byte (the Verdict) per cell, zeros to the next multiple of 8 bytes, then 48 bytes a border:
/// float64 at, from, to; uint8 kind, uint8 quantity, six zeros; the names below and above, eight
/// bytes each, padded with zeros.
std::string encodeGrid(const Grid& grid);

// --- component (app/Component.h) -------------------------------------------------------------

struct ComponentPart;
struct ComponentTolerance;
struct ComponentAnalysis;

// --- budget (app/Budget.h) --------------------------------------------------------------------

struct BudgetRequest;
struct Budget;

// --- spans (app/Spans.h) ----------------------------------------------------------------------

struct SpanRequest;
struct Spans;

// --- advise (app/Advice.h) -------------------------------------------------------------------

struct AdviceRequest;
struct Advice;

// --- the object -------------------------------------------------------------------------------

/// The page's operations beside `Api`. Stateless; calls may overlap.
class Analysis {
 public:
  /// The assessment of a point given as `calculation` takes it. Never throws: a setting that is
  /// not a number, or not finite, is the verdict `outside` with a reason.
  Assessment assessment(const GivenSettings& settings) const noexcept;
  Assessment assessment(const Settings& s) const noexcept;

  /// The figures and verdicts of every cell; the same numbers as `calculation` cell by cell, but
  /// none (`outside`) at a temperature below absolute zero.
  /// Runs on several threads with the model's debug and printed lines off for its cells.
  /// Throws GridError for a request outside the limits (count 0, above kMaxAxisCount on a map
  /// or above kMaxCurveCount on curves,
  /// from >= to, bounds not finite or not positive on a log axis, bounds too close for `count`
  /// distinct values, the same quantity twice, repeated figures; given values beyond the same
  /// counts, not finite, not ascending, or outside their setting's span), before it allocates
  /// anything. Every axis value between finite bounds is finite.
  Grid grid(const GridRequest& request) const;

  /// The intervals of a part's quantities at the settings (their impedance replaced by the
  /// part's |Z|) and the judgement of a tolerance (Component.cc). Throws ComponentInputError for
  /// a bad part or tolerance, and for mode "RDC" (a part is measured in AC mode).
  ComponentAnalysis component(const Settings& settings, const ComponentPart& part,
                              const std::optional<ComponentTolerance>& tolerance) const;

  /// The uncertainty budget of a part's measurement at the settings, and a decision against a
  /// tolerance (Budget.cc). Throws BudgetInputError for a bad row, option or tolerance, and
  /// ComponentInputError for a bad part.
  Budget budget(const BudgetRequest& request) const;

  /// The pieces of a path where the figure is within the limit and the verdict holds, from the
  /// tables' borders and bisection (Spans.cc). Throws SpanError for a request outside the limits
  /// before computing anything.
  Spans spans(const SpanRequest& request) const;

  /// The fastest settings of source, speed, level and frequency that meet what a part needs,
  /// as a Pareto list of speed and accuracy (Advice.cc). Throws AdviceInputError for a
  /// contradictory request or an empty band, and ComponentInputError for a bad part.
  Advice advise(const AdviceRequest& request) const;
};

/// A grid request outside the limits; the message says which and why.
class GridError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

}  // namespace app
