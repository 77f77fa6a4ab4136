// SPDX-License-Identifier: MIT
#pragma once

#include <utility>

namespace calcmod {

/// The lowest and highest frequency (hertz) of a sweep over resistance `impedance` (ohms) at
/// test-signal level `voltage` (volts) from source `r_source` (10 or 100 ohms). For the 100 Ω
/// source `generous` chooses the wider ends of the resistance intervals from 10 Ω up.
/// Throws ValueError "Could not resolve sweeppair: ..." that says why no sweep fits.
std::pair<double, double> getMinMaxFrequencyForSweepSettings(double voltage, double impedance,
                                                             int r_source, bool generous = true);

}  // namespace calcmod
