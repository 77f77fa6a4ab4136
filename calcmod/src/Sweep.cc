// SPDX-License-Identifier: MIT
#include "calcmod/Sweep.h"

#include <cmath>
#include <limits>
#include <span>
#include <string>

#include "calcmod/Errors.h"
#include "calcmod/Format.h"

namespace calcmod {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Which ends of a resistance interval belong to it.
enum class Ends { closedOpen, openClosed, closedClosed };

// One band row: a resistance interval, a closed voltage interval and the sweep's frequency band.
struct SweepBand {
  Ends ends;
  double r_l;  // ohms
  double r_h;  // ohms
  double v_l;  // volts
  double v_h;  // volts
  double f_l;  // hertz
  double f_h;  // hertz
};

// clang-format off
// 10 Ω source, either variant.
constexpr SweepBand kBands10[] = {
    {Ends::closedOpen, 0.01,   0.3, 0.01, 2,   4, 1e5},
    {Ends::closedOpen, 0.01,   0.3, 0.01, 1, 1e5, 1e6},
    {Ends::closedOpen,  0.3,     1, 0.05, 2,   4, 1e5},
    {Ends::closedOpen,  0.3,     1, 0.05, 1, 1e5, 1e6},
    {Ends::closedOpen,    1, 100.1, 0.01, 2,   4, 1e5},
    {Ends::closedOpen,    1, 100.1, 0.01, 1, 1e5, 1e6},
};

// 100 Ω source below 10 Ω, either variant.
constexpr SweepBand kBands100Low[] = {
    {Ends::closedOpen, 0.1,  3, 0.1,  10,   4, 1e6},
    {Ends::closedOpen, 0.1,  3, 0.05,  2, 1e6, 5e6},
    {Ends::closedOpen,   3, 10, 0.05, 10,   4, 1e6},
    {Ends::closedOpen,   3, 10, 0.05,  2, 1e6, 5e6},
    {Ends::closedOpen,   3, 10, 0.1,   1, 5e6, 1e7},
};

// 100 Ω source from 10 Ω up, strict ends: each boundary belongs to the interval above it.
constexpr SweepBand kBands100Strict[] = {
    {Ends::closedOpen,   10, 1e4, 0.01, 10,   4, 1e6},
    {Ends::closedOpen,   10, 1e4, 0.05,  2, 1e6, 5e6},
    {Ends::closedOpen,   10, 1e4, 0.1,   1, 5e6, 1e7},
    {Ends::closedOpen,  1e4, 1e5, 0.01, 10,   4, 1e6},
    {Ends::closedOpen,  1e4, 1e5, 0.05,  2, 1e6, 5e6},
    {Ends::closedOpen,  1e5, 1e6, 0.01, 10,   4, 1e6},
    {Ends::closedOpen,  1e6, 1e7, 0.05, 10,   4, 1e5},
    {Ends::closedClosed, 1e7, 1e8, 0.1,  10,   4, 1e4},
};

// 100 Ω source from 10 Ω up, generous ends: 1 MΩ lies in intervals 3 and 4.
constexpr SweepBand kBands100Generous[] = {
    {Ends::closedClosed,  10, 1e4, 0.01, 10,   4, 1e6},
    {Ends::closedClosed,  10, 1e4, 0.05,  2, 1e6, 5e6},
    {Ends::closedClosed,  10, 1e4, 0.1,   1, 5e6, 1e7},
    {Ends::openClosed,   1e4, 1e5, 0.01, 10,   4, 1e6},
    {Ends::openClosed,   1e4, 1e5, 0.05,  2, 1e6, 5e6},
    {Ends::openClosed,   1e5, 1e6, 0.01, 10,   4, 1e6},
    {Ends::closedClosed, 1e6, 1e7, 0.05, 10,   4, 1e5},
    {Ends::openClosed,   1e7, 1e8, 0.1,  10,   4, 1e4},
};
// clang-format on

// Resistance limits of a source: below `lowest` or above `highest` ohms no row can apply.
struct SourceLimits {
  double lowest;
  double highest;
};
constexpr SourceLimits kLimits10{0.01, 100.1};
constexpr SourceLimits kLimits100{0.1, 1e8};

bool inResistance(const SweepBand& row, double r) {
  switch (row.ends) {
    case Ends::closedOpen:
      return row.r_l <= r && r < row.r_h;
    case Ends::openClosed:
      return row.r_l < r && r <= row.r_h;
    case Ends::closedClosed:
      return row.r_l <= r && r <= row.r_h;
  }
  return false;
}

// The smallest band lower bound and the largest band upper bound offered so far.
class MinMaxRange {
 public:
  explicit MinMaxRange(double min = kInfinity, double max = -kInfinity) : min_(min), max_(max) {}
  void offer(double low, double high) {
    if (low <= min_) min_ = low;
    if (high >= max_) max_ = high;
  }
  bool isset() const { return !std::isinf(min_) && !std::isinf(max_); }
  double min() const { return min_; }
  double max() const { return max_; }

 private:
  double min_;
  double max_;
};

void offerApplicable(std::span<const SweepBand> rows, double voltage, double impedance,
                     MinMaxRange& min_max_range) {
  for (const SweepBand& row : rows) {
    if (inResistance(row, impedance) && row.v_l <= voltage && voltage <= row.v_h) {
      min_max_range.offer(row.f_l, row.f_h);
    }
  }
}

std::pair<double, double> resolveResistance(double voltage, double impedance, int r_source,
                                            bool generous) {
  const SourceLimits& limits = r_source == 10 ? kLimits10 : kLimits100;
  const std::string resistance = "Resistance " + formatShortest(impedance);
  if (impedance < limits.lowest) throw ValueError(resistance + " falls below valid values");
  MinMaxRange min_max_range;
  if (r_source == 10) {
    offerApplicable(kBands10, voltage, impedance, min_max_range);
  } else {
    offerApplicable(kBands100Low, voltage, impedance, min_max_range);
    offerApplicable(generous ? std::span<const SweepBand>(kBands100Generous) : kBands100Strict,
                    voltage, impedance, min_max_range);
  }
  if (impedance > limits.highest) throw ValueError(resistance + " exceeds valid values");
  if (!min_max_range.isset()) {
    throw ValueError("Voltage " + formatShortest(voltage) + " not supported.");
  }
  return {min_max_range.min(), min_max_range.max()};
}

}  // namespace

std::pair<double, double> getMinMaxFrequencyForSweepSettings(double voltage, double impedance,
                                                             int r_source, bool generous) {
  try {
    if (r_source != 10 && r_source != 100) {
      throw ValueError("RSource " + std::to_string(r_source) + " is not a valid setting.");
    }
    try {
      return resolveResistance(voltage, impedance, r_source, generous);
    } catch (const ValueError& e) {
      throw ValueError("Resistance " + formatShortest(impedance) + " not supported: " + e.what());
    }
  } catch (const ValueError& e) {
    throw ValueError(std::string("Could not resolve sweeppair: ") + e.what());
  }
}

}  // namespace calcmod
