// SPDX-License-Identifier: MIT
// Where the model's rules change their choice or their formula: the bounds of the accuracy rows,
// measurement ranges and voltage rows, of the correction and DC bands, and the steps of the
// factors and calibration terms. Between two neighbouring borders of every quantity a point's
// rows, ranges and formulas stay the same, so its figures change there only continuously.
#pragma once

#include <cstdint>
#include <span>

namespace calcmod {

/// A quantity of a point that the tables and rules divide.
enum class Quantity : std::uint8_t { impedance, frequency, level, temperature };

/// Every value of `quantity` at which a rule may change its choice or formula (ohms, hertz,
/// volts, degrees Celsius), ascending, each once. Of every source and model: a value may be no
/// border for a particular one, but no border of any is missing.
std::span<const double> borders(Quantity quantity);

}  // namespace calcmod

namespace calcmod::detail {

/// The borders that the rules of Terms.cc hold, appended by quantity (Borders.cc gathers them).
struct BorderSink {
  virtual void add(Quantity quantity, double value) = 0;

 protected:
  ~BorderSink() = default;
};
void termBorders(BorderSink& sink);

}  // namespace calcmod::detail
