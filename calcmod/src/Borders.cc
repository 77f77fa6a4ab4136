// SPDX-License-Identifier: MIT
#include "calcmod/Borders.h"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "calcmod/Ranges.h"
#include "calcmod/Voltage.h"

namespace calcmod {
namespace {

// The lowest frequency of the tables: a point exactly there takes rows that exclude it elsewhere.
constexpr double kLowestFrequency = 4;

// Doubles as the store that gather fills from the tables and as the sink it hands to
// detail::termBorders, so borders from both origins end up in the same lists.
struct Gathered final : detail::BorderSink {
  // One list per Quantity, indexed by the enumerator's number. The index is unchecked, so a
  // Quantity numbered 4 or higher needs a larger array.
  std::array<std::vector<double>, 4> values;

  void add(Quantity quantity, double value) override {
    values[static_cast<std::size_t>(quantity)].push_back(value);
  }

  // Ends shared by neighbouring rows go in repeatedly; gather removes the repeats at the end.
  void rows(std::span<const Accuracy> table) {
    for (const Accuracy& row : table) {
      add(Quantity::impedance, row.imp_l);
      add(Quantity::impedance, row.imp_h);
      add(Quantity::frequency, row.freq_l);
      add(Quantity::frequency, row.freq_h);
    }
  }
};

Gathered gather() {
  Gathered g;
  for (std::span<const Accuracy> table :
       {std::span<const Accuracy>(accuracy_ranges_100R),
        std::span<const Accuracy>(accuracy_ranges_100R_generous),
        std::span<const Accuracy>(accuracy_ranges_100R_abng),
        std::span<const Accuracy>(accuracy_ranges_100R_PELKAR),
        std::span<const Accuracy>(accuracy_ranges_100R_PELKAR_generous),
        std::span<const Accuracy>(accuracy_ranges_100R_PELKAR_abng),
        std::span<const Accuracy>(accuracy_ranges_10R),
        std::span<const Accuracy>(accuracy_ranges_10R_generous)}) {
    g.rows(table);
  }
  // Added by hand so that 4 Hz is a border whether or not a row names it.
  g.add(Quantity::frequency, kLowestFrequency);
  for (std::span<const Range> table :
       {std::span<const Range>(r100_ranges), std::span<const Range>(r10_ranges)}) {
    for (const Range& row : table) {
      g.add(Quantity::impedance, row.imp_l);
      g.add(Quantity::impedance, row.imp_h);
    }
  }
  for (std::span<const VoltageRange> table : {std::span<const VoltageRange>(voltage_ranges_100R),
                                              std::span<const VoltageRange>(voltage_ranges_10R)}) {
    for (const VoltageRange& row : table) {
      g.add(Quantity::impedance, row.imp_l);
      g.add(Quantity::impedance, row.imp_h);
      g.add(Quantity::frequency, row.freq_l);
      g.add(Quantity::frequency, row.freq_h);
      g.add(Quantity::level, row.voltage_l);
      g.add(Quantity::level, row.voltage_h);
    }
  }
  // Has to run before the sorting below, or its values would stay unsorted and could repeat.
  detail::termBorders(g);
  for (std::vector<double>& v : g.values) {
    // std::unique drops only adjacent equals, so the sort comes first: 10, 3, 10 becomes 3, 10, 10
    // and then 3, 10.
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
  }
  return g;
}

}  // namespace

// The returned span views the static lists, so it stays valid after the call; its values ascend
// without repeats.
std::span<const double> borders(Quantity quantity) {
  // Built once, on first use; the tables are constant.
  static const Gathered all = gather();
  return all.values[static_cast<std::size_t>(quantity)];
}

}  // namespace calcmod
