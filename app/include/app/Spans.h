// SPDX-License-Identifier: MIT
// Spans along a path: where a figure stays within a limit and where the verdict changes, exact
// to the tables' own borders, with the continuous crossings of the limit found by bisection.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/Analysis.h"
#include "app/ResultFields.h"

namespace app {

/// What a path follows. The first three run over frequency: |Z| fixed at the settings' own, or
/// the |Z| of an ideal part, ωL or 1/(ωC). The last two run over their setting at the settings'
/// |Z| and frequency.
enum class PathKind : std::uint8_t { impedance, inductance, capacitance, level, temperature };

/// The wire name of a path: "impedance", "inductance", "capacitance", "level", "temperature".
std::string_view toString(PathKind kind) noexcept;

/// A spans request: the point, the path and the figure's limit.
struct SpanRequest {
  Settings settings;                    ///< the point; the path's quantity replaces its setting
  PathKind path = PathKind::impedance;  ///< what the path follows
  double part = 0;  ///< henries or farads on an inductance or capacitance path; else unused
  double from = 0;  ///< first value of the path: hertz, volts or degrees Celsius
  double to = 0;    ///< last value, above `from`
  Field figure = Field::abs_acc;  ///< an accuracy figure (not the limits `upper`, `lower`)
  double limit = 1;               ///< the figure's limit, in its unit (percent, degrees, D)
};

/// One piece of the path: an interval where the verdict and being within the limit stay the same.
struct SpanPiece {
  double from = 0;
  double to = 0;
  bool from_included = true;  ///< whether `from` itself belongs to the piece
  bool to_included = true;
  Verdict verdict = Verdict::outside;
  bool within = false;  ///< the record's figure is at most the limit throughout
};

/// An interval of the path, both ends as the pieces have them.
struct SpanInterval {
  double from = 0;
  double to = 0;
  bool from_included = true;
  bool to_included = true;
};

/// What a table border changes: "accuracy_row", "measurement_range" or "voltage_row", with the
/// names before and after it ("" where there is none).
struct BorderChange {
  std::string table;
  std::string before;
  std::string after;
};

/// A border of the tables inside the path, where a row or range changes.
struct PathBorder {
  double at = 0;
  std::vector<BorderChange> changes;
};

/// The answer: the pieces from the path's start to its end (each value in exactly one), the
/// intervals where the point is guaranteed and the figure within the limit, and the tables'
/// borders met on the way.
struct Spans {
  std::vector<SpanPiece> pieces;
  std::vector<SpanInterval> within;
  std::vector<PathBorder> borders;
};

/// Relative precision of an edge that the figure crosses continuously (table borders are exact).
inline constexpr double kSpanPrecision = 1e-9;

/// A spans request outside the limits; the message says which and why.
class SpanError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

}  // namespace app
