// SPDX-License-Identifier: MIT
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Analysis.h"

namespace app {
namespace {

GridRequest map(const char* source) {
  GridRequest r;
  r.settings.src_imp = source;
  r.x = {Quantity::frequency, 1, 2e7, 20, true};
  r.y = Axis{Quantity::impedance, 1e-3, 1e9, 20, true};
  r.figures = {Field::abs_acc};
  return r;
}

std::vector<std::string> rangeBorders(const Grid& g) {
  std::vector<std::string> out;
  for (const GridBorder& b : g.borders) {
    if (b.kind != GridBorder::Kind::measurement_range) continue;
    EXPECT_EQ(b.quantity, Quantity::impedance);
    // The ranges do not depend on the frequency: each border crosses the whole map.
    EXPECT_EQ(b.from, 1);
    EXPECT_EQ(b.to, 2e7);
    out.push_back(fmt::format("{:g} {}>{}", b.at, b.below, b.above));
  }
  return out;
}

// Where the measurement range in use changes, read off the tables by hand: of two ranges that
// hold |Z|, the 100 Ω source takes the second, the 10 Ω source the first.
TEST(GridBorders, MeasurementRangesWhereTheRangeInUseChanges) {
  EXPECT_THAT(
      rangeBorders(Analysis{}.grid(map("100R"))),
      testing::ElementsAre("0.1 >3R", "3 3R>10R", "10 10R>100R", "270 100R>300R", "900 300R>1K",
                           "2700 1K>3K", "9000 3K>10K", "27000 10K>30K", "90000 30K>100K",
                           "270000 100K>300K", "900000 300K>1MEG", "2.7e+06 1MEG>3MEG",
                           "9.9e+06 3MEG>10MEG", "3e+07 10MEG>30MEG", "1e+08 30MEG>"));
  EXPECT_THAT(
      rangeBorders(Analysis{}.grid(map("10R"))),
      testing::ElementsAre("0.01 >0.3R", "0.33 0.3R>1R", "1.1 1R>10R", "30 10R>30R", "105 30R>"));
}

// A voltage row's border runs only where the rows either side differ: at 1 MHz the 100 Ω
// source's rows from 4 Hz give way to row M, from 0.1 Ω to 100 kΩ.
TEST(GridBorders, VoltageRowsInSegments) {
  const Grid g = Analysis{}.grid(map("100R"));
  std::vector<std::string> at1M;
  for (const GridBorder& b : g.borders) {
    if (b.kind == GridBorder::Kind::voltage_row && b.quantity == Quantity::frequency &&
        b.at == 1e6) {
      at1M.push_back(fmt::format("{:g}-{:g} {}>{}", b.from, b.to, b.below, b.above));
    }
  }
  EXPECT_THAT(at1M, testing::ElementsAre("0.1-3 L>M", "3-10 K>M", "10-100 J>M", "100-100000 I>M",
                                         "100000-1e+06 H>"));
}

}  // namespace
}  // namespace app
