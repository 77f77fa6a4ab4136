// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>
#include <string_view>

namespace calcmod {

/// The test-signal levels that one band of impedance and frequency accepts.
struct VoltageRange {
  std::string_view name;  ///< row letter
  double imp_l;           ///< ohms, inclusive
  double imp_h;           ///< ohms, exclusive
  double freq_l;          ///< hertz, exclusive (inclusive at exactly 4 Hz); 0 in a DC row
  double freq_h;          ///< hertz, inclusive; 0 in a DC row
  double voltage_l;       ///< volts, inclusive
  double voltage_h;       ///< volts, inclusive
  bool guaranteed = true;
};

// clang-format off
// Voltage ranges, source "100R", either model: DC rows, rows from 4 Hz, the highest frequencies.
// Ohms, hertz, volts.
inline constexpr VoltageRange voltage_ranges_100R[] = {
    {"A", 1e7, 1e8,   0,   0, 0.1,  10},
    {"B", 1e6, 1e7,   0,   0, 0.05, 10},
    {"C",  10, 1e6,   0,   0, 0.01, 10},
    {"D",   3,  10,   0,   0, 0.05, 10},
    {"E", 0.1,   3,   0,   0, 0.1,  10},
    {"F", 1e7, 1e8,   4, 1e4, 0.1,  10},
    {"G", 1e6, 1e7,   4, 1e5, 0.05, 10},
    {"H", 1e5, 1e6,   4, 1e6, 0.01, 10},
    {"I", 100, 1e5,   4, 1e6, 0.01, 10},
    {"J",  10, 100,   4, 1e6, 0.01, 10},
    {"K",   3,  10,   4, 1e6, 0.05, 10},
    {"L", 0.1,   3,   4, 1e6, 0.1,  10},
    {"M", 0.1, 1e5, 1e6, 5e6, 0.05,  2},
    {"N",   3, 1e4, 5e6, 1e7, 0.1,   1},
};

// Voltage ranges, source "10R", either model, in the same three groups. Ohms, hertz, volts.
inline constexpr VoltageRange voltage_ranges_10R[] = {
    {"A",   10, 100,   0,   0, 0.01, 2},
    {"B",    1,  10,   0,   0, 0.01, 2},
    {"C",  0.3,   1,   0,   0, 0.05, 2},
    {"D", 0.01, 0.3,   0,   0, 0.1,  2},
    {"E",   10, 100,   4, 1e5, 0.01, 2},
    {"F",    1,  10,   4, 1e5, 0.01, 2},
    {"G",  0.3,   1,   4, 1e5, 0.05, 2},
    {"H", 0.01, 0.3,   4, 1e5, 0.1,  2},
    {"I",   10, 100, 1e5, 1e6, 0.01, 1},
    {"J",    1,  10, 1e5, 1e6, 0.01, 1},
    {"K",  0.3,   1, 1e5, 1e6, 0.05, 1},
    {"L", 0.01, 0.3, 1e5, 1e6, 0.1,  1},
};
// clang-format on

/// True unless `v` (volts) lies below or above the row's levels; both bounds are permitted.
constexpr bool permits(const VoltageRange& row, double v) noexcept {
  return !(row.voltage_l > v || row.voltage_h < v);
}

/// The first voltage range of `r_source` ("100R" or "10R") that holds impedance `z` (ohms) at
/// frequency `f` (hertz; exactly 0 selects the DC rows), or an empty optional when none does.
/// Throws ValueError for any other source text.
std::optional<std::reference_wrapper<const VoltageRange>> getVoltageRange(std::string_view r_source,
                                                                          double z, double f);

/// True when the point lies in an accuracy range of `r_source` ("QUORIN" tables at "100R", no
/// generous rows) and level `v` (volts) lies in its voltage range. `range` is accepted and not
/// consulted. Throws ValueError for a source other than "10R" and "100R".
bool isValidMeasurementPoint(double z, double f, double v, std::string_view range,
                             std::string_view r_source);

}  // namespace calcmod
