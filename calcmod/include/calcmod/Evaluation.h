// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>
#include <utility>

namespace calcmod {

/// The accuracy of one measurement point: (absolute impedance accuracy as a fraction, absolute
/// phase accuracy in degrees), unrounded, with the phase measurement accuracy floored at 0.03°.
/// `range` is the designation handed to the calibration term. In AC mode a point in a
/// no-guarantee row answers (0, 0); so does one that no row covers, after a printed line.
/// Throws ValueError for a mode other than "AC" and "RDC"; failures of the terms pass through.
std::pair<double, double> getAccuracy(double z, double f, double v, std::string_view r_source,
                                      std::string_view range, std::string_view speed,
                                      double temperature, std::string_view cable,
                                      std::string_view bias, std::string_view device,
                                      std::string_view mode, bool generous = false,
                                      bool useKf = true);

}  // namespace calcmod
