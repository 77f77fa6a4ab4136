// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace calcmod {

// clang-format off
// Nominal values of the measurement ranges, source "10R", in the order of `r10_ranges`. Ohms.
inline constexpr double r10_ranges_available[] = {0.3, 1, 10, 30};

// Nominal values of the measurement ranges, source "100R", in the order of `r100_ranges`. Ohms.
inline constexpr double r100_ranges_available[] = {
          3,       10,      100,      300,
       1000,     3000,    10000,    30000,
     100000,   300000,  1000000,  3000000,
   10000000, 30000000,
};
// clang-format on

/// The value in ohms of a range designation: every "R" is dropped, "K" becomes "e3" and "MEG"
/// "e6", and what is left must read as one plain decimal number ("4K7" reads as 4e37).
/// Throws ValueError naming the text when it does not, or when the number overflows a double;
/// one below the smallest double reads 0.
double RangeToFloat(std::string_view designation);

/// The designation of a value in ohms: "0.3R" with one decimal below 1, then "470R", "10K",
/// "25MEG" with none, rounding halves to even (2.5 gives "2R"). Never fails; NaN gives "nanMEG".
std::string FloatToRange(double value);

}  // namespace calcmod
