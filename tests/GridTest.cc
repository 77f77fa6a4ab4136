// SPDX-License-Identifier: MIT
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "LogCapture.h"
#include "app/Analysis.h"
#include "app/JsonSurface.h"
#include "calcmod/Diagnostics.h"

namespace app {
namespace {

// Checks grids of accuracy figures against the single-point calls: a test fills a GridRequest, has
// the shared kAnalysis compute the grid, then repeats cells through kApi.calculation and
// kAnalysis.assessment and compares. Cells run along x first, then y, and the figures lie in
// blocks of one whole grid each, in the order requested. A second group sends the same requests as
// JSON through answer() and reads the binary reply by byte offset. The rest covers threads, fork
// and log output, and requests that must be refused: GridError from the C++ form, CallError from
// the JSON form.
#define SETTINGS_JSON R"(["QUORIN","100R",500,10000,0.5,"medium","1m","Voltage","AC",35])"

using testing::HasSubstr;

// Shared by all the tests, and by several threads at once in ConcurrentCallsShareThePool. The
// tests call them without setting anything up first and carry all settings in the request.
const Api kApi;
const Analysis kAnalysis;

// The closing true selects logarithmic spacing; linear axes are written out in the tests with
// false in that place.
Axis logAxis(Quantity q, double from, double to, std::uint32_t count) {
  return {q, from, to, count, true};
}

// The position in this list is the block index k into Grid::values.
// GivenValuesAreTheCellsThemselves reads abs_acc as block 1, so a new order here breaks that
// check.
const std::vector<Field> kAllFigures = {Field::imp_acc, Field::abs_acc, Field::abs_pha,
                                        Field::upper,   Field::lower,   Field::pha_acc,
                                        Field::abs_d};

// Every cell holds the rounded figures of `calculation` at its point, and a verdict that is
// `outside` exactly where calculation answers the failure record, the assessment's elsewhere.
TEST(Grid, EveryCellAgreesWithCalculation) {
  // The axes run past the ends of the tables on purpose, so that both defined and undefined cells
  // occur for each pair of device and source.
  for (const char* device : {"QUORIN", "PELKAR"}) {
    for (const char* source : {"100R", "10R"}) {
      GridRequest request;
      request.settings.device = device;
      request.settings.src_imp = source;
      request.settings.speed = "fast";
      request.settings.test_volt = 0.3;
      request.x = logAxis(Quantity::frequency, 1, 2e7, 100);
      request.y = logAxis(Quantity::impedance, 1e-3, 2e8, 100);
      request.figures = kAllFigures;
      const Grid grid = kAnalysis.grid(request);
      ASSERT_EQ(grid.cells(), 10000U);
      std::size_t defined = 0, mismatches = 0;
      for (std::size_t iy = 0; iy < 100; ++iy) {
        for (std::size_t ix = 0; ix < 100; ++ix) {
          // One row holds the 100 x values: iy = 2 and ix = 5 give cell 205.
          const std::size_t cell = iy * 100 + ix;
          const Settings& s = request.settings;
          const CalculationResult r =
              kApi.calculation(s.device, s.src_imp, grid.y[iy], grid.x[ix], s.test_volt, s.speed,
                               s.cable, s.bias, s.mode, s.temperature);
          const bool outside = grid.status[cell] == Verdict::outside;
          // The two flags must be opposites, so equality is the error: either a cell outside with
          // figures, or a cell inside without.
          if (outside == r.defined) ++mismatches;
          for (std::size_t k = 0; k < kAllFigures.size(); ++k) {
            // Each figure fills a block of grid.cells() floats: k = 1 and cell 205 read
            // values[10205].
            const float value = grid.values[k * grid.cells() + cell];
            // The grid stores floats, so the double is narrowed the same way before the exact
            // comparison. An undefined cell needs isnan, because NaN is unequal to everything,
            // itself included.
            if (r.defined ? value != static_cast<float>(figure(r, kAllFigures[k]))
                          : !std::isnan(value)) {
              ++mismatches;
            }
          }
          if (r.defined) {
            ++defined;
            // The assessment takes a whole Settings, so the cell's point replaces impedance and
            // frequency in a copy. Undefined cells need no such call, since their verdict was
            // compared above.
            Settings point = s;
            point.imp = grid.y[iy];
            point.freq = grid.x[ix];
            if (grid.status[cell] != kAnalysis.assessment(point).verdict) ++mismatches;
          }
        }
      }
      // Disagreements are counted and reported once per device and source, as a check on each of
      // the 10000 cells could flood the output.
      EXPECT_EQ(mismatches, 0U) << device << " " << source;
      // Without this floor a calculation that failed everywhere would match a grid that is outside
      // everywhere, and the test would pass having compared no figure.
      EXPECT_GT(defined, 1000U) << device << " " << source;
    }
  }
}

// Below absolute zero a cell has no figures, although calculation answers the model's there; a
// resistance without a DC level row is no guarantee, as its assessment says.
TEST(Grid, CellsAgreeWithTheAssessmentAtTheEdgesOfTheRules) {
  GridRequest request;
  request.settings.src_imp = "10R";
  request.settings.mode = "RDC";
  // Eleven linear values lie 10 degrees apart: -300, -290 and -280 are below absolute zero, -270
  // up to -200 above it.
  request.x = {Quantity::temperature, -300, -200, 11, false};
  // Four values give 98, 100, 102 and 104 Ω, so one row lies below the 100 Ω limit tested in the
  // loop and three lie on or above it.
  request.y = Axis{Quantity::impedance, 98, 104, 4, false};
  request.figures = {Field::abs_acc};
  const Grid grid = kAnalysis.grid(request);
  for (std::size_t iy = 0; iy < grid.y.size(); ++iy) {
    for (std::size_t ix = 0; ix < grid.x.size(); ++ix) {
      Settings point = request.settings;
      point.temperature = grid.x[ix];
      point.imp = grid.y[iy];
      const Verdict verdict = grid.status[iy * grid.x.size() + ix];
      EXPECT_EQ(verdict, kAnalysis.assessment(point).verdict)
          << point.temperature << " " << point.imp;
      // Holds in all four rows: in this request temperature alone decides whether a cell is
      // outside, whatever the resistance.
      EXPECT_EQ(verdict == Verdict::outside, point.temperature < -273.15) << point.temperature;
      if (point.temperature > -273.15 && point.imp >= 100) {
        EXPECT_EQ(verdict, Verdict::no_guarantee) << point.imp;
      }
    }
  }
}

// The end values are compared exactly, the inner ones within a few units in the last place, since
// the spacing arithmetic may round there but must not move the bounds.
TEST(Grid, AxesRunFromTheFirstBoundToTheLast) {
  GridRequest request;
  request.x = {Quantity::level, 0.1, 1.1, 11, false};
  request.figures = {Field::abs_acc};
  const Grid grid = kAnalysis.grid(request);
  // A request without y is a curve: grid.y stays empty and the cells are just the x values.
  EXPECT_TRUE(grid.y.empty());
  ASSERT_EQ(grid.x.size(), 11U);
  EXPECT_EQ(grid.x.front(), 0.1);
  // The step is (1.1 - 0.1) / 10 = 0.1, so index 5 is 0.1 + 5 * 0.1 = 0.6.
  EXPECT_DOUBLE_EQ(grid.x[5], 0.6);
  EXPECT_EQ(grid.x.back(), 1.1);
  // Five steps span five decades, so each value is ten times the one before.
  request.x = logAxis(Quantity::frequency, 10, 1e6, 6);
  EXPECT_THAT(
      kAnalysis.grid(request).x,
      testing::Pointwise(testing::DoubleEq(), std::vector{10.0, 100.0, 1e3, 1e4, 1e5, 1e6}));
  // With a count of 1 there is no step to compute: the axis is its first bound, and 30 does not
  // appear.
  request.x = logAxis(Quantity::temperature, 20, 30, 1);
  EXPECT_EQ(kAnalysis.grid(request).x, std::vector{20.0});
}

// Given values are the cells' points themselves: each cell holds calculation's figures and the
// assessment's verdict at exactly that |Z| and f, also where the nearest spaced value of a map
// lies past the end of the tables (10 MHz on QUORIN, whose map column nearest is 10.16 MHz).
TEST(Grid, GivenValuesAreTheCellsThemselves) {
  // These 8 frequencies and the 13 impedances below make 104 cells for each case.
  const std::vector<double> decadesF = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7};
  const std::vector<double> decadesZ = {1e-3, 1e-2, 0.1, 1,   10,  100, 1e3,
                                        1e4,  1e5,  1e6, 1e7, 1e8, 1e9};
  struct Case {
    const char* device;
    const char* source;
    double level;
    const char* bias;
  };
  for (const Case& c : {Case{"QUORIN", "100R", 1, "Off"}, Case{"PELKAR", "100R", 1, "Off"},
                        Case{"QUORIN", "10R", 0.3, "Voltage"}, Case{"PELKAR", "10R", 5, "Off"}}) {
    GridRequest request;
    request.settings.device = c.device;
    request.settings.src_imp = c.source;
    request.settings.test_volt = c.level;
    request.settings.bias = c.bias;
    // An axis given by its values leaves from, to, count and log at their defaults; the list alone
    // fixes the points.
    request.x = {.quantity = Quantity::frequency, .values = decadesF};
    request.y = Axis{.quantity = Quantity::impedance, .values = decadesZ};
    request.figures = kAllFigures;
    const Grid grid = kAnalysis.grid(request);
    // Compared exactly: a value that was recomputed from logarithms could differ in its last digit
    // and fail here.
    ASSERT_EQ(grid.x, decadesF);
    ASSERT_EQ(grid.y, decadesZ);
    std::size_t mismatches = 0, defined = 0;
    for (std::size_t iy = 0; iy < decadesZ.size(); ++iy) {
      for (std::size_t ix = 0; ix < decadesF.size(); ++ix) {
        const std::size_t cell = iy * decadesF.size() + ix;
        Settings point = request.settings;
        point.imp = decadesZ[iy];
        point.freq = decadesF[ix];
        const CalculationResult r =
            kApi.calculation(point.device, point.src_imp, point.imp, point.freq, point.test_volt,
                             point.speed, point.cable, point.bias, point.mode, point.temperature);
        if (grid.status[cell] != kAnalysis.assessment(point).verdict) ++mismatches;
        defined += r.defined ? 1 : 0;
        for (std::size_t k = 0; k < kAllFigures.size(); ++k) {
          const float value = grid.values[k * grid.cells() + cell];
          if (r.defined ? value != static_cast<float>(figure(r, kAllFigures[k]))
                        : !std::isnan(value)) {
            ++mismatches;
          }
        }
      }
    }
    EXPECT_EQ(mismatches, 0U) << c.device << " " << c.source;
    // As in the spaced test, this proves that enough cells held real figures for the zero above to
    // mean something.
    EXPECT_GT(defined, 20U) << c.device << " " << c.source;
    // The members are char pointers, and == on those would compare addresses; string_view compares
    // the text.
    if (std::string_view(c.device) == "QUORIN" && std::string_view(c.source) == "100R") {
      // The data sheet's figure at 1 kΩ and 10 MHz for these settings.
      const std::size_t at = 6 * decadesF.size() + 7;
      // Row 6 is 1 kΩ and column 7 is 10 MHz, so the cell is 6 * 8 + 7 = 55, and block 1 is
      // abs_acc: values[104 + 55]. This number does not come from calculation, so it also catches
      // an error that grid and calculation share.
      EXPECT_FLOAT_EQ(grid.values[1 * grid.cells() + at], 10.127F);
      EXPECT_EQ(grid.status[at], Verdict::guaranteed);
    }
  }
}

// A given axis has the borders of a spaced one over the same ends; a one-value axis has none
// along it.
TEST(Grid, GivenValuesHaveTheBordersOfTheirEnds) {
  // The two requests share their end values but neither their counts nor their inner points: 2000
  // Hz, for one, is no value of the spaced axis. Equal borders therefore show that the ends alone
  // matter.
  GridRequest spaced;
  spaced.x = logAxis(Quantity::frequency, 10, 1e7, 4);
  spaced.y = logAxis(Quantity::impedance, 1e-2, 1e8, 3);
  GridRequest given = spaced;
  given.x = {.quantity = Quantity::frequency, .values = {10, 2e3, 1e7}};
  given.y = Axis{.quantity = Quantity::impedance, .values = {1e-2, 1e8}};
  // Flattens the borders into tuples, so that one comparison covers all seven members and the
  // order of the borders too.
  const auto key = [](const Grid& g) {
    std::vector<std::tuple<int, int, double, double, double, std::string, std::string>> out;
    for (const GridBorder& b : g.borders) {
      out.emplace_back(static_cast<int>(b.kind), static_cast<int>(b.quantity), b.at, b.from, b.to,
                       b.below, b.above);
    }
    return out;
  };
  const Grid expected = kAnalysis.grid(spaced);
  // Two empty lists would compare equal, so the reference must hold borders before the comparison
  // counts.
  ASSERT_FALSE(expected.borders.empty());
  EXPECT_EQ(key(kAnalysis.grid(given)), key(expected));
  // With impedance fixed at one value only borders across frequency remain, and each has no
  // length: it runs from 1000 to 1000.
  given.y = Axis{.quantity = Quantity::impedance, .values = {1000}};
  for (const GridBorder& b : kAnalysis.grid(given).borders) {
    EXPECT_EQ(b.quantity, Quantity::frequency);
    EXPECT_EQ(b.from, 1000);
    EXPECT_EQ(b.to, 1000);
  }
}

// Values that are no points of their setting, in the C++ form (JSON has no infinity).
TEST(GridLimits, GivenValuesOutsideTheirSpan) {
  // One refused axis: map adds a y axis, which lowers the limit on values, and reason is a
  // fragment the message must contain.
  struct Case {
    const char* name;
    Quantity quantity;
    std::vector<double> values;
    bool map;
    const char* reason;
  };
  const double nan = std::nan("");
  // Messages count values from 1, so the NaN at index 1 is value 2. The two overlong lists repeat
  // the same number and so break the ascending rule as well; the expected text shows that the
  // length is checked first.
  const Case cases[] = {
      {"NotANumber", Quantity::frequency, {1, nan, 3}, false, "value 2 is not finite"},
      {"Infinite", Quantity::impedance, {1, HUGE_VAL}, false, "value 2 is not finite"},
      {"Repeated", Quantity::frequency, {1, 10, 10}, false, "value 3 (10) is not above value 2"},
      {"Descending", Quantity::level, {1, 0.5}, false, "values must ascend"},
      {"ZeroFrequency", Quantity::frequency, {0, 1}, false, "value 1 (0) must be positive"},
      {"NegativeImpedance", Quantity::impedance, {-1, 1}, false, "must be positive"},
      {"ZeroLevel", Quantity::level, {0}, false, "must be positive"},
      {"BelowAbsoluteZero", Quantity::temperature, {-273.16, 20}, false, "below absolute zero"},
      {"LongerThanCurves", Quantity::frequency, std::vector<double>(kMaxCurveCount + 1, 1), false,
       "at most 100000 values (100001 given)"},
      {"LongerThanAMap", Quantity::frequency, std::vector<double>(kMaxAxisCount + 1, 1), true,
       "at most 400 values (401 given)"},
  };
  for (const Case& c : cases) {
    GridRequest request;
    request.x = {.quantity = c.quantity, .values = c.values};
    // A y axis of a single value is enough to make the request a map, and x then falls under
    // kMaxAxisCount instead of kMaxCurveCount.
    if (c.map) request.y = Axis{.quantity = Quantity::temperature, .values = {20}};
    request.figures = {Field::abs_acc};
    // A try block rather than EXPECT_THROW, because the message is checked as well. ADD_FAILURE
    // records the miss and lets the remaining cases run, where FAIL would leave the test.
    try {
      kAnalysis.grid(request);
      ADD_FAILURE() << c.name << ": answered";
    } catch (const GridError& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.reason)) << c.name;
    }
  }
  // The span's own ends are points: absolute zero, and the smallest positive numbers.
  GridRequest request;
  request.x = {.quantity = Quantity::temperature, .values = {-273.15, -40, 85}};
  // 5e-324 rounds to the smallest subnormal double, so this is the lowest impedance that still
  // counts as positive. Three temperatures by two impedances make the 6 cells.
  request.y = Axis{.quantity = Quantity::impedance, .values = {5e-324, 1e300}};
  EXPECT_EQ(kAnalysis.grid(request).cells(), 6U);
}

// Axes whose ends are doubles but whose ratio or difference is none: every value finite, in
// order, the ends exact, and spaced as a wider type spaces them.
TEST(Grid, AxesBeyondADoubleStayFinite) {
  constexpr double kMax = std::numeric_limits<double>::max();
  constexpr double kTiniest = std::numeric_limits<double>::denorm_min();
  // For the first axis 1e300 / 1e-300 would be 1e600, and for the fourth 1e308 - (-1e308) would be
  // 2e308; both overflow a double, so spacing computed directly from them would give infinities.
  const Axis axes[] = {
      logAxis(Quantity::frequency, 1e-300, 1e300, 5),
      logAxis(Quantity::frequency, 1e-320, 1e3, 7),
      logAxis(Quantity::impedance, kTiniest, kMax, kMaxAxisCount),
      {Quantity::temperature, -1e308, 1e308, 5, false},
      {Quantity::level, -kMax, kMax, kMaxAxisCount, false},
      {Quantity::temperature, -kMax, -kMax / 2, 9, false},
  };
  for (const Axis& axis : axes) {
    GridRequest request;
    request.x = axis;
    request.figures = {Field::abs_acc};
    const Grid grid = kAnalysis.grid(request);
    ASSERT_EQ(grid.x.size(), axis.count);
    EXPECT_EQ(grid.x.front(), axis.from);
    EXPECT_EQ(grid.x.back(), axis.to);
    // The expected values need a long double with a wider exponent range than double, as on x86
    // Linux; otherwise to - from would overflow here as well.
    const long double from = axis.from, to = axis.to;
    for (std::size_t i = 0; i < grid.x.size(); ++i) {
      ASSERT_TRUE(std::isfinite(grid.x[i])) << axis.from << " to " << axis.to << " at " << i;
      if (i > 0) {
        // Strictly less: two neighbours rounded to the same double fail too, which matters most
        // among the widely spaced subnormals.
        EXPECT_LT(grid.x[i - 1], grid.x[i]) << axis.from << " to " << axis.to;
      }
      // Runs from 0 at the first value to 1 at the last; with five values, index 2 gives 0.5. Each
      // axis in the list has at least 5 values, so the divisor is not zero.
      const long double t = static_cast<long double>(i) / (axis.count - 1);
      if (axis.log) {
        // Compared as logarithms, within the relative step of the doubles there (a subnormal
        // holds few digits).
        const long double want = std::log(from) + (std::log(to) - std::log(from)) * t;
        // Neighbouring subnormals differ by kTiniest, so their relative step is kTiniest / x:
        // about 5e-4 at 1e-320, and 1 at kTiniest itself. For ordinary doubles the quotient is far
        // smaller and 1e-12 applies.
        const double step = std::max(kTiniest / grid.x[i], 1e-12);
        EXPECT_NEAR(static_cast<double>(std::log(static_cast<long double>(grid.x[i]))),
                    static_cast<double>(want), step)
            << axis.from << " to " << axis.to << " at " << i;
      } else {
        const long double want = from + (to - from) * t;
        // The tolerance is absolute, scaled to the largest double. A relative one would fail near
        // the middle of an axis symmetric about zero, where the expected value is 0.
        EXPECT_NEAR(static_cast<double>(grid.x[i] - want), 0.0, 1e-15 * kMax)
            << axis.from << " to " << axis.to << " at " << i;
      }
    }
  }
  // The binary form carries them as they are.
  const Answer a =
      answer(kApi, kAnalysis, "grid",
             Json::parse("[" SETTINGS_JSON R"(,{"quantity":"frequency","from":1e-300,"to":1e300,)"
                         R"("count":3,"scale":"log"},null,["abs_acc"]])"));
  ASSERT_TRUE(a.binary);
  double x[3];
  // The x values start after a 24-byte header, so the reply must reach 48 bytes before they can be
  // copied out.
  ASSERT_GE(a.bytes.size(), 24 + sizeof x);
  std::memcpy(x, a.bytes.data() + 24, sizeof x);
  EXPECT_EQ(x[0], 1e-300);
  // The middle of a log axis is the geometric mean of its ends: the exponents -300 and 300 average
  // to 0, which gives 1.
  EXPECT_NEAR(x[1], 1.0, 1e-12);
  EXPECT_EQ(x[2], 1e300);
}

// A figure beyond a float (infinite at a vanishing level, above 3.4e38 at a temperature of
// 1e41 degrees) is no figure in the grid, never an infinity: NaN, with the verdict saying why.
TEST(Grid, FiguresBeyondAFloatAreNoFigures) {
  // The levels rise by a factor of 1e50 per step; the temperatures are linear, about 1.7e41 apart.
  const Axis axes[] = {logAxis(Quantity::level, 1e-300, 1, 7),
                       {Quantity::temperature, 1e36, 1e42, 7, false}};
  std::size_t beyond = 0;
  for (const Axis& axis : axes) {
    GridRequest request;
    request.settings = {"QUORIN", "100R", 1000, 1000, 1, "medium", "0m", "Off", "AC", 23};
    request.x = axis;
    request.figures = kAllFigures;
    const Grid grid = kAnalysis.grid(request);
    for (std::size_t cell = 0; cell < grid.cells(); ++cell) {
      // The point is the common settings with the swept member replaced by the cell's x value, the
      // other one left alone.
      Settings s = request.settings;
      (axis.quantity == Quantity::level ? s.test_volt : s.temperature) = grid.x[cell];
      const CalculationResult r = kApi.calculation(s.device, s.src_imp, s.imp, s.freq, s.test_volt,
                                                   s.speed, s.cable, s.bias, s.mode, s.temperature);
      for (std::size_t k = 0; k < kAllFigures.size(); ++k) {
        const float value = grid.values[k * grid.cells() + cell];
        EXPECT_FALSE(std::isinf(value));
        // An undefined result becomes NaN here, so both reasons for a missing figure take the same
        // branch below.
        const double want = r.defined ? figure(r, kAllFigures[k]) : std::nan("");
        // The range is tested before the cast because converting a finite double beyond the
        // largest float is undefined behaviour in C++. A NaN or an infinity already stops at
        // isfinite.
        if (std::isfinite(want) && std::fabs(want) <= std::numeric_limits<float>::max()) {
          EXPECT_EQ(value, static_cast<float>(want)) << grid.x[cell];
        } else {
          EXPECT_TRUE(std::isnan(value)) << grid.x[cell];
          // An undefined cell may carry another verdict, so beyond_meaning is required just where
          // calculation did answer.
          if (r.defined) {
            // Counts figures, not cells: one cell can add up to seven, one for each entry of
            // kAllFigures.
            ++beyond;
            EXPECT_EQ(grid.status[cell], Verdict::beyond_meaning) << grid.x[cell];
          }
        }
      }
    }
  }
  EXPECT_GT(beyond, 10U);
}

// Seven threads divide neither the 170 rows nor the 25500 cells evenly, so equal shares cannot
// hide a mistake at the end of a share.
TEST(Grid, ThreadsGiveTheSameCells) {
  GridRequest request;
  request.x = logAxis(Quantity::frequency, 4, 1e7, 150);
  request.y = logAxis(Quantity::impedance, 0.05, 1e8, 170);
  request.figures = {Field::abs_d, Field::imp_acc};
  request.threads = 1;
  const Grid one = kAnalysis.grid(request);
  request.threads = 7;
  const Grid many = kAnalysis.grid(request);
  // Compared as bytes because cells without figures hold NaN, and comparing the vectors with ==
  // would then fail even for identical grids. The 4 is the size of a float.
  EXPECT_EQ(std::memcmp(one.values.data(), many.values.data(), one.values.size() * 4), 0);
  EXPECT_EQ(one.status, many.status);
}

// Overlapping grids share the pool's threads; each answers as if it ran alone.
TEST(Grid, ConcurrentCallsShareThePool) {
  GridRequest request;
  request.x = logAxis(Quantity::frequency, 4, 1e7, 120);
  request.y = logAxis(Quantity::impedance, 0.05, 1e8, 90);
  request.figures = {Field::abs_acc};
  request.threads = 1;
  const Grid alone = kAnalysis.grid(request);
  request.threads = 0;
  // Sized before the threads start: each caller writes its own element through a reference, so the
  // vector must not grow while they run, and no lock is needed.
  std::vector<Grid> grids(6);
  {
    // A jthread joins in its destructor, so leaving this block waits for all six callers before
    // the grids are read.
    std::vector<std::jthread> callers;
    for (Grid& g : grids) callers.emplace_back([&] { g = kAnalysis.grid(request); });
  }
  for (const Grid& g : grids) {
    EXPECT_EQ(std::memcmp(g.values.data(), alone.values.data(), alone.values.size() * 4), 0);
    EXPECT_EQ(g.status, alone.status);
  }
}

// A child of fork() has none of the pool's threads: its grids run on its own thread.
TEST(Grid, AnswersInAForkedChild) {
  GridRequest request;
  request.x = logAxis(Quantity::frequency, 4, 1e7, 50);
  request.y = logAxis(Quantity::impedance, 0.05, 1e8, 50);
  request.figures = {Field::abs_acc};
  const Grid parent = kAnalysis.grid(request);  // the pool is running now
  // Only the calling thread exists in the child. A grid that waited there for a pool thread would
  // never return, and waitpid below would block rather than report a failure.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const Grid g = kAnalysis.grid(request);
    // The exit code is the child's only way to report. _exit skips exit handlers and stdio
    // buffers, so the child neither continues with the remaining tests nor prints the parent's
    // pending output again.
    _exit(g.status == parent.status ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // WEXITSTATUS has a meaning only after a normal exit, so WIFEXITED comes first; a child killed
  // by a signal fails here.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The cells' lines stay off, on the grid's threads only: a call on another thread at the same
// time writes its lines as ever.
TEST(Grid, WritesNoLinesOnItsThreads) {
  const testing_support::LogCapture capture;
  std::vector<std::string> printed;
  // The sink lambda captures nothing, so it reaches the local vector through this static pointer.
  static std::vector<std::string>* sink = nullptr;
  sink = &printed;
  const auto previous = calcmod::setPrintSink([](std::string_view line) {
    if (sink) sink->emplace_back(line);
  });
  GridRequest request;
  // No y axis: 300 impedances at one frequency.
  request.x = logAxis(Quantity::impedance, 1e-3, 1e9, 300);  // some without measurement range
  request.figures = {Field::abs_acc};
  request.threads = 4;
  // The grid itself is dropped; what counts is what was written while it ran.
  kAnalysis.grid(request);
  // Restored before the checks, so that later tests print as before. Clearing the pointer
  // afterwards keeps the static from outliving the vector it points to.
  calcmod::setPrintSink(previous);
  sink = nullptr;
  EXPECT_TRUE(printed.empty());
  EXPECT_TRUE(capture.lines().empty());
  // The counter-check: a direct call does reach the same capture, so the empty result above was
  // not a capture that hears nothing.
  kApi.calculation("QUORIN", "100R", 500.0, 10000.0, 0.5, "medium", "1m", "Voltage", "AC", 35.0);
  EXPECT_FALSE(capture.lines().empty());
}

// Reads the reply at fixed offsets for three frequencies, no y and two figures: header at 0, x at
// 24, figures at 48, status at 72, borders at 80. A change to the layout must be followed here and
// in GivenAxesComeBackExactly.
TEST(GridBinary, HeaderAxesFiguresStatus) {
  const Answer a =
      answer(kApi, kAnalysis, "grid",
             Json::parse(R"([["QUORIN","100R",500,10000,0.5,"medium","1m","Voltage","AC",35],)"
                         R"({"quantity":"frequency","from":1000,"to":1e9,"count":3,"scale":"log"},)"
                         R"(null,["abs_acc","lower"]])"));
  ASSERT_TRUE(a.binary);
  const std::string& b = a.bytes;
  // Three voltage-row borders at 500 Ω: I to M at 1 MHz, M to N at 5 MHz, N to none at 10 MHz;
  // they follow the status bytes from the next multiple of 8.
  ASSERT_EQ(b.size(), 80 + 3 * 48U);
  // Copies the bytes instead of casting the pointer, since text data has no promised alignment for
  // an integer; the value is read in the machine's own byte order.
  const auto u32 = [&](std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
  };
  EXPECT_EQ(b.substr(0, 4), "LCRG");
  EXPECT_EQ(u32(4), 2U);
  // Bytes 8 and 12 hold the lengths of x and y; a y length of 0 marks a curve.
  EXPECT_EQ(u32(8), 3U);
  EXPECT_EQ(u32(12), 0U);
  EXPECT_EQ(u32(16), 2U);
  EXPECT_EQ(u32(20), 3U);
  double x[3];
  std::memcpy(x, b.data() + 24, sizeof x);
  EXPECT_EQ(x[0], 1000);
  EXPECT_DOUBLE_EQ(x[1], 1e6);
  EXPECT_EQ(x[2], 1e9);
  float f[6];
  // abs_acc fills f[0] to f[2] and lower fills f[3] to f[5], so the two indexes of one frequency
  // differ by 3.
  std::memcpy(f, b.data() + 48, sizeof f);
  // The frequency is the axis's first value, 1000, and not the 10000 in the settings: the axis
  // overrides the setting it sweeps.
  const CalculationResult at1k =
      kApi.calculation("QUORIN", "100R", 500.0, 1000.0, 0.5, "medium", "1m", "Voltage", "AC", 35.0);
  EXPECT_EQ(f[0], static_cast<float>(at1k.abs_acc));
  EXPECT_EQ(f[3], static_cast<float>(at1k.lower));
  EXPECT_TRUE(std::isnan(f[2]));  // nothing at 1 GHz
  EXPECT_TRUE(std::isnan(f[5]));
  EXPECT_EQ(static_cast<unsigned char>(b[72]), 0);  // guaranteed
  EXPECT_EQ(static_cast<unsigned char>(b[74]), 4);  // outside
  // The padding must be zero bytes, not leftovers, so equal requests can give equal replies.
  EXPECT_EQ(b.substr(75, 5), std::string(5, '\0'));
  double at;
  // The first border record starts at 80 with its position as a double; the kind and quantity
  // bytes follow at 24 and 25 within the record.
  std::memcpy(&at, b.data() + 80, 8);
  EXPECT_EQ(at, 1e6);
  EXPECT_EQ(b[80 + 24], 1);  // a voltage row
  EXPECT_EQ(b[80 + 25], 1);  // across frequency
  // The names stand at 32 and 40 within the record. Building a string from the bare pointer stops
  // at a zero byte, so each name must be followed by one.
  EXPECT_EQ(std::string(b.data() + 80 + 32), "I");
  EXPECT_EQ(std::string(b.data() + 80 + 40), "M");
}

// The page's decade table asks by JSON: its axes come back exactly as given.
TEST(GridBinary, GivenAxesComeBackExactly) {
  const Answer a =
      answer(kApi, kAnalysis, "grid",
             Json::parse(R"([["QUORIN","100R",1000,1000,1,"medium","0m","Off","AC",23],)"
                         R"({"quantity":"frequency","values":[1e3,1e7]},)"
                         R"({"quantity":"impedance","values":[0.1,1000]},["abs_acc"]])"));
  ASSERT_TRUE(a.binary);
  const std::string& b = a.bytes;
  // The header is six 32-bit numbers, 24 bytes; entries 2 and 3 are the lengths of x and y.
  std::uint32_t header[6];
  std::memcpy(header, b.data(), sizeof header);
  EXPECT_EQ(header[2], 2U);
  EXPECT_EQ(header[3], 2U);
  double axes[4];
  std::memcpy(axes, b.data() + 24, sizeof axes);
  // x comes first, then y, with nothing between them. ElementsAre compares exactly, so a digit
  // lost on the way through JSON would show.
  EXPECT_THAT(axes, testing::ElementsAre(1e3, 1e7, 0.1, 1000));
  float abs[4];
  // Four doubles after the header end at 24 + 32 = 56, where the figures begin. Entry 0 is 0.1 Ω
  // at 1 kHz; entry 3 is the second row and second column.
  std::memcpy(abs, b.data() + 56, sizeof abs);
  const CalculationResult r =
      kApi.calculation("QUORIN", "100R", 0.1, 1e3, 1.0, "medium", "0m", "Off", "AC", 23.0);
  EXPECT_EQ(abs[0], static_cast<float>(r.abs_acc));
  EXPECT_FLOAT_EQ(abs[3], 10.127F);  // 1 kΩ at 10 MHz
}

// JSON carries no infinity; the C++ form can.
TEST(GridLimits, BoundsThatAreNotFinite) {
  GridRequest request;
  // Each bad number is tried at both ends. Minus infinity is below 1 and infinity above it, so a
  // check that from is less than to would let them pass; the axes are linear, which rules out the
  // log axis's positive rule as the cause.
  for (double bad : {std::nan(""), HUGE_VAL}) {
    request.x = {Quantity::frequency, 1, bad, 5, false};
    EXPECT_THROW(kAnalysis.grid(request), GridError);
    request.x = {Quantity::frequency, -bad, 1, 5, false};
    EXPECT_THROW(kAnalysis.grid(request), GridError);
  }
  request.x = {Quantity::frequency, 1, 2, kMaxCurveCount + 1, false};
  EXPECT_THROW(kAnalysis.grid(request), GridError);
  // A map's axes are shorter than curves.
  request.x = {Quantity::frequency, 1, 2, kMaxAxisCount + 1, false};
  request.y = Axis{Quantity::impedance, 1, 2, 5, false};
  EXPECT_THROW(kAnalysis.grid(request), GridError);
  // x goes back to exactly the limit, so the count of y is the one thing too large in the next
  // call.
  request.x.count = kMaxAxisCount;
  request.y->count = kMaxAxisCount + 1;
  EXPECT_THROW(kAnalysis.grid(request), GridError);
}

// One refused JSON request: name becomes part of the test's name, args is the whole argument array
// as text, and reason is a fragment of the expected message.
struct BadGrid {
  const char* name;
  const char* args;
  const char* reason;
};

// Holds no state of its own; it ties the table of requests below to the test body.
class GridArguments : public testing::TestWithParam<BadGrid> {};

// Refusals must arrive as CallError of kind arguments with the right reason. A request that is
// answered fails through FAIL, and an exception of another type escapes the catch and fails the
// test too.
TEST_P(GridArguments, AreRefusedWithTheReason) {
  try {
    answer(kApi, kAnalysis, "grid", Json::parse(GetParam().args));
    FAIL() << "answered";
  } catch (const CallError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::arguments);
    EXPECT_THAT(e.what(), HasSubstr(GetParam().reason));
  }
}

// A macro rather than a constant, because the requests are joined from adjacent string literals,
// which the compiler does only with literals.
#define SETTINGS R"(["QUORIN","100R",500,10000,0.5,"medium","1m","Voltage","AC",35])"
// Supplies the opening brace, the quantity with its comma, and the closing brace, so body must be
// a literal with at least one member and no comma at its end.
#define FREQ(body) R"({"quantity":"frequency",)" body "}"
// Each piece ends in a comma so that pieces can be strung together; a list built from them needs
// one last value without a comma to stay valid JSON.
#define GIVEN_10 "1,1,1,1,1,1,1,1,1,1,"
#define GIVEN_100 \
  GIVEN_10 GIVEN_10 GIVEN_10 GIVEN_10 GIVEN_10 GIVEN_10 GIVEN_10 GIVEN_10 GIVEN_10 GIVEN_10
// 401 values, the last no number: the count is refused before any value is read.
#define GIVEN_401 GIVEN_100 GIVEN_100 GIVEN_100 GIVEN_100 "\"x\""

// Null in third place means a curve, an axis there a map. In TooCloseForTheCount,
// 1.0000000000000002 is the next double after 1, so no third value fits between the ends. The
// closing lambda names each test after its entry, so names must be unique and made of characters
// GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(
    Requests, GridArguments,
    testing::Values(
        BadGrid{"CountZero",
                "[" SETTINGS "," FREQ(R"("from":1,"to":2,"count":0,"scale":"log")") ",null,[]]",
                "count must be a whole number from 1 to 100000"},
        // Curves (no y) take up to 100 000 values, a map's axes 400 each.
        BadGrid{"CurveCountTooLarge",
                "[" SETTINGS
                "," FREQ(R"("from":1,"to":2,"count":100001,"scale":"log")") ",null,[]]",
                "axis x: count must be a whole number from 1 to 100000"},
        BadGrid{
            "MapCountTooLarge",
            "[" SETTINGS "," FREQ(
                R"("from":1,"to":2,"count":401,"scale":"log")") R"(,{"quantity":"impedance","from":1,"to":2,"count":5,"scale":"log"},[]])",
            "axis x: count must be a whole number from 1 to 400"},
        BadGrid{
            "MapYCountTooLarge",
            "[" SETTINGS "," FREQ(
                R"("from":1,"to":2,"count":5,"scale":"log")") R"(,{"quantity":"impedance","from":1,"to":2,"count":401,"scale":"log"},[]])",
            "axis y: count must be a whole number from 1 to 400"},
        BadGrid{"CountHuge",
                "[" SETTINGS "," FREQ(R"("from":1,"to":2,"count":1e300,"scale":"log")") ",null,[]]",
                "from 1 to 100000"},
        BadGrid{"CountFraction",
                "[" SETTINGS "," FREQ(R"("from":1,"to":2,"count":2.5,"scale":"log")") ",null,[]]",
                "whole number"},
        BadGrid{"FromNotBelowTo",
                "[" SETTINGS "," FREQ(R"("from":2,"to":2,"count":5,"scale":"linear")") ",null,[]]",
                "from must be less than to"},
        BadGrid{"TooCloseForTheCount",
                "[" SETTINGS "," FREQ(R"("from":1,"to":1.0000000000000002,"count":3,)"
                                      R"("scale":"linear")") ",null,[]]",
                "from and to are too close for 3 values"},
        BadGrid{"NotPositiveOnLog",
                "[" SETTINGS "," FREQ(R"("from":0,"to":2,"count":5,"scale":"log")") ",null,[]]",
                "positive on a log axis"},
        BadGrid{"UnknownQuantity",
                "[" SETTINGS R"(,{"quantity":"speed","from":1,"to":2,"count":5,"scale":"log"})"
                ",null,[]]",
                "quantity must be"},
        BadGrid{"UnknownScale",
                "[" SETTINGS "," FREQ(R"("from":1,"to":2,"count":5,"scale":"ln")") ",null,[]]",
                "scale must be log or linear"},
        BadGrid{"MissingMember",
                "[" SETTINGS "," FREQ(R"("from":1,"to":2,"scale":"log")") ",null,[]]",
                "needs 'count'"},
        BadGrid{"SameQuantityTwice",
                "[" SETTINGS "," FREQ(R"("from":1,"to":2,"count":5,"scale":"log")") "," FREQ(
                    R"("from":1,"to":2,"count":5,"scale":"log")") ",[]]",
                "different quantities"},
        BadGrid{"UnknownFigure",
                "[" SETTINGS
                "," FREQ(R"("from":1,"to":2,"count":5,"scale":"log")") R"(,null,["abs_acc","D"]])",
                "unknown figure \"D\""},
        BadGrid{"FigureTwice",
                "[" SETTINGS "," FREQ(
                    R"("from":1,"to":2,"count":5,"scale":"log")") R"(,null,["abs_acc","abs_acc"]])",
                "twice"},
        BadGrid{"GivenValuesEmpty", "[" SETTINGS "," FREQ(R"("values":[])") ",null,[]]",
                "axis x: values must be an array of 1 to 100000 numbers"},
        BadGrid{"GivenValuesNotAnArray", "[" SETTINGS "," FREQ(R"("values":10)") ",null,[]]",
                "values must be an array"},
        // The count is read before any value: a list too long is refused as one.
        BadGrid{"GivenValuesTooManyForAMap",
                "[" SETTINGS "," FREQ(R"("values":[1,2,3])") ","
                                                             R"({"quantity":"impedance",)"
                                                             R"("values":[)" GIVEN_401 R"(]},[]])",
                "axis y: values must be an array of 1 to 400 numbers"},
        BadGrid{"GivenValueNotANumber", "[" SETTINGS "," FREQ(R"("values":[1,"10k"])") ",null,[]]",
                "axis x: each value must be a number"},
        BadGrid{"GivenValuesDescending", "[" SETTINGS "," FREQ(R"("values":[1e7,1e6])") ",null,[]]",
                "axis x (frequency): values must ascend"},
        BadGrid{"GivenValueNotPositive", "[" SETTINGS "," FREQ(R"("values":[0,1])") ",null,[]]",
                "value 1 (0) must be positive"},
        BadGrid{"GivenValuesWithBounds",
                "[" SETTINGS "," FREQ(R"("values":[1,2],"count":2)") ",null,[]]",
                "unknown member 'count' (beside 'values' only 'quantity')"},
        BadGrid{"GivenValuesWithoutQuantity", R"([)" SETTINGS R"(,{"values":[1,2]},null,[]])",
                "axis x needs 'quantity'"},
        BadGrid{"TooFewArguments", "[" SETTINGS "]", "grid takes 4 arguments (1 given)"},
        BadGrid{"SettingsShort",
                R"([["QUORIN"],)" FREQ(R"("from":1,"to":2,"count":5,"scale":"log")") ",null,[]]",
                "10 arguments"},
        BadGrid{"SettingOfTheWrongType",
                R"([["QUORIN","100R",500,10000,0.5,"medium","1m",false,"AC",35],)" FREQ(
                    R"("from":1,"to":2,"count":5,"scale":"log")") ",null,[]]",
                "argument 8 (bias) must be a text"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace app
