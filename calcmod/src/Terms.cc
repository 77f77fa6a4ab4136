// SPDX-License-Identifier: MIT
#include "calcmod/Terms.h"

#include <cmath>
#include <span>
#include <string>

#include "calcmod/Borders.h"
#include "calcmod/Diagnostics.h"
#include "calcmod/Format.h"
#include "calcmod/NoThrow.h"

namespace calcmod {
namespace {

// Computes the percentage terms and factors of a measurement's accuracy by looking up a step for
// the operating point and, for the basic accuracies and the level factor, applying a small formula
// to it. A call by text passes from the throwing function to its nothrow namesake, which turns the
// texts into enums and reads the debug setting, and on to the overload that does the work. That
// overload returns a value or a Fault, and valueOrThrow turns the Fault into an exception at the
// outermost layer. The tables are constant and no state is kept between calls, so calls may come
// in any order. The same thresholds are handed to a BorderSink at the end, so a changed table row
// reaches both uses.
constexpr double kPercent = 100;

// The impedance-dependent correction bands of the AC basic accuracy: up to `f_h` hertz the
// full-scale impedance `z0` and the residual impedance `zs`, both in ohms. A `z0` of 0 means the
// source has no z0 term.
struct CorrectionBand {
  // Included in the band. The lower end is implied by the row before, so the rows must stay in
  // rising order.
  double f_h;
  // Weighs at high impedance: 2000000 ohms against a z0 of 2000000000 adds 0.1%.
  double z0;
  // Weighs at low impedance: 0.001 ohms against a measured 1 ohm adds 0.1%.
  double zs;
};

// clang-format off
constexpr CorrectionBand kBands100R_PELKAR[] = {
    {   1000, 2000000000, 0.001},
    {  10000, 1000000000, 0.001},
    { 100000,  250000000, 0.0015},
    { 300000,  100000000, 0.0025},
};
// Reaches further up than the PELKAR table: 500000 Hz selects the 1000000 row here, but no row
// there.
constexpr CorrectionBand kBands100R[] = {
    {    1000, 2000000000, 0.001},
    {   10000, 1000000000, 0.001},
    {  100000,  250000000, 0.0015},
    { 1000000,  150000000, 0.0015},
    { 5000000,   10000000, 0.01},
    {10000000,    1000000, 0.03},
};
constexpr CorrectionBand kBands10R[] = {
    {   1000, 0, 0.0005},
    {  10000, 0, 0.0005},
    { 100000, 0, 0.001},
    {1000000, 0, 0.0015},
};

// DC resistance figures: from `zm_l` ohms up, `figure` percent; the last row takes the rest.
struct DcBand {
  // Included in the band. The rows fall, so the first bound that zm reaches is the highest one:
  // 250 ohms fails the first three rows and takes 0.1%.
  double zm_l;
  double figure;
};
constexpr DcBand kDcBands[] = {
    {10000000, 2},
    {  300000, 0.5},
    {  100000, 0.2},
    {     100, 0.1},
    {      30, 0.2},
    {     0.3, 0.5},
};
// clang-format on
constexpr double kDcFigureBelowBands = 2;
constexpr double kDcZ0 = 20000000000;
constexpr double kDcZs = 0.001;

// The test signal level factor: up to `v_h` volts (included), offset + numerator / v.
struct LevelStep {
  // The factor jumps at a bound, so which side owns it matters: 0.2 V gives 1 + 0.2 / 0.2 = 2,
  // while a level just above gives nearly 0.5 + 0.5 / 0.2 = 3.
  double v_h;
  double offset;
  double numerator;
};
// clang-format off
constexpr LevelStep kLevelSteps[] = {
    {0.2,                 1,   0.2},
    {0.5,                 0.5, 0.5},
    {1,                   0,   1},
    {2,                   0.5, 2},
    {5,                   1,   5},
    {kMaxTestSignalLevel, 1,   10},
};
// clang-format on

// firstPassing needs the bounds in order.
constexpr bool ascending(auto bound, const auto& rows) {
  for (std::size_t i = 1; i < std::size(rows); ++i) {
    // Equal neighbours are refused too, since the second of them could never be selected.
    if (!(bound(rows[i - 1]) < bound(rows[i]))) return false;
  }
  return true;
}
constexpr auto kBandTop = [](const auto& band) { return band.f_h; };
static_assert(ascending(kBandTop, kBands100R_PELKAR) && ascending(kBandTop, kBands100R) &&
              ascending(kBandTop, kBands10R));
// These bounds fall, so they are negated to pass the rising test.
static_assert(ascending([](const DcBand& b) { return -b.zm_l; }, kDcBands));
static_assert(ascending([](const LevelStep& s) { return s.v_h; }, kLevelSteps));

// Below this frequency a current bias costs more, hertz.
constexpr double kCurrentBiasCorner = 1000;
// The calibration terms' frequency bands (hertz, upper bounds included) and the highest level
// of the low-level terms (volts, included).
constexpr double kCalibrationBands[] = {1000000, 5000000, 10000000};
constexpr double kLowLevelMax = 2;

// The first of `rows` whose test passes, when the tests pass from some row on and fail before it
// (bounds that rise or fall with the rows): the failing ones counted without a branch per row,
// which would follow the data. rows.size() when none passes.
template <typename Row, typename Test>
[[gnu::always_inline]] inline std::size_t firstPassing(std::span<const Row> rows, Test test) {
  std::size_t failing = 0;
  // With bounds 1000, 10000 and 100000 and f = 5000 only the first test fails, which gives index
  // 1. Empty rows give 0, which is also their size and so reads as no match.
  for (const Row& row : rows) failing += static_cast<std::size_t>(!test(row));
  return failing;
}

// Returns a pointer into the constant tables, or null when f lies above the last band or the
// source has no table. The model counts for the 100R source only, where every model but pelkar
// shares kBands100R.
const CorrectionBand* correctionBand(Model model, Source r_source, double f) {
  std::span<const CorrectionBand> bands;
  if (r_source == Source::r100) {
    bands =
        model == Model::pelkar ? std::span<const CorrectionBand>(kBands100R_PELKAR) : kBands100R;
  } else if (r_source == Source::r10) {
    bands = kBands10R;
  }
  // A source without a table leaves the span empty, so k and the size are both 0 and the result is
  // null. A NaN frequency fails every test and also ends as null.
  const std::size_t k = firstPassing(bands, [f](const CorrectionBand& b) { return f <= b.f_h; });
  return k < bands.size() ? &bands[k] : nullptr;
}

}  // namespace

void throwMissingKey(std::string_view key) {
  throwFault(Fault::missingKey, FaultContext::text(key));
}

namespace nothrow {

// Adds the impedance-dependent correction to the given accuracy, all in percent. For r100 and a
// model other than pelkar, at 1000 Hz, 1000 ohms and an accuracy of 0.1, the zs part is 0.0001 and
// the z0 part 0.00005, so the result is 0.10015.
Outcome<BasicAccuracy> getBasicAccuracy(Model model, double accuracy, Source r_source, double f,
                                        double zm, bool debug) {
  const CorrectionBand* band = correctionBand(model, r_source, f);
  // Tested before zm, so a zero impedance at an unsupported frequency reports the missing band.
  if (band == nullptr) return {{}, Fault::noCorrectionBand};
  if (zm == 0) return {{}, Fault::zeroDivision};
  double correction = band->zs / zm * kPercent;
  // A z0 of 0 marks an absent term and must not become a divisor.
  if (band->z0 != 0) correction = zm / band->z0 * kPercent + correction;
  const double basic = accuracy + correction;
  debugLine(debug, [&] { return "Accuracy: " + formatFixed(accuracy, 3, 4) + "%"; });
  debugLine(debug, [&] {
    return "Basic Accuracy: " + formatFixed(basic, 3, 4) +
           "% (Correction: " + formatFixed(correction, 4, 6) + "%)";
  });
  return {{accuracy, correction, basic}};
}

Outcome<BasicAccuracy> getBasicAccuracy(std::string_view model, double accuracy,
                                        std::string_view r_source, double f, double zm) {
  return getBasicAccuracy(modelOf(model), accuracy, sourceOf(r_source), f, zm, debugEnabled());
}

// Works like the AC version, but picks the base figure itself from zm. At 100 ohms the figure is
// 0.1 and the correction 0.0000005 + 0.001, which gives 0.1010005.
Outcome<BasicAccuracy> getBasicAccuracyRDC(double zm, bool debug) {
  if (zm > kMaxDcResistance) return {{}, Fault::rdcOutOfRange};
  const std::size_t k = firstPassing(std::span<const DcBand>(kDcBands),
                                     [zm](const DcBand& b) { return zm >= b.zm_l; });
  // No row passes below 0.3 ohms, where k equals the table size and must not be used as an index.
  const double figure = k < std::size(kDcBands) ? kDcBands[k].figure : kDcFigureBelowBands;
  if (zm == 0) return {{}, Fault::zeroDivision};
  const double correction = zm / kDcZ0 * kPercent + kDcZs / zm * kPercent;
  const double basic = figure + correction;
  debugLine(debug, [&] {
    return "Accuracy: " + formatFixed(figure, 3, 4) +
           "%\nBasic Accuracy: " + formatFixed(basic, 3, 4) +
           "% (Correction: " + formatFixed(correction, 4, 6) + "%)";
  });
  return {{figure, correction, basic}};
}

Outcome<BasicAccuracy> getBasicAccuracyRDC(double zm) {
  return getBasicAccuracyRDC(zm, debugEnabled());
}

Outcome<double> getKsl(double v, bool debug) {
  // Zero would pass the first row's test and then divide its numerator.
  if (v == 0) return {0, Fault::zeroDivision};
  const std::size_t k = firstPassing(std::span<const LevelStep>(kLevelSteps),
                                     [v](const LevelStep& s) { return v <= s.v_h; });
  // Reached by a level above the last bound or a NaN; the table may be indexed only after this
  // test.
  if (k == std::size(kLevelSteps)) return {0, Fault::invalidVoltage};
  const double factor = kLevelSteps[k].offset + kLevelSteps[k].numerator / v;
  debugLine(debug, [&] { return "Test Signal Level Factor (Ksl): " + formatFixed(factor, 6); });
  return {factor};
}

Outcome<double> getKsl(double v) { return getKsl(v, debugEnabled()); }

Outcome<double> getKb(Bias bias, double f, bool debug) {
  double factor;
  if (bias == Bias::off) {
    factor = 1;
  } else if (bias == Bias::voltage) {
    factor = 2;
  } else if (bias == Bias::current) {
    // The corner itself already takes the lower factor: 999 Hz gives 5 and 1000 Hz gives 2.
    factor = f < kCurrentBiasCorner ? 5 : 2;
  } else {
    return {0, Fault::invalidBias};
  }
  debugLine(debug, [&] { return "Bias Correction Factor (Kb): " + formatFixed(factor, 6); });
  return {factor};
}

Outcome<double> getKb(std::string_view bias, double f) {
  return getKb(biasOf(bias), f, debugEnabled());
}

// The order of the tests decides the result: source first, then level, then range name, then
// frequency. The range name has no effect for r10, and the frequency none for r100 above 2 V.
Outcome<CalibrationAccuracy> getCalibrationAccuracy(Source r_source, std::string_view range,
                                                    double v, double f, bool debug) {
  const auto is = [range](std::string_view name) { return sameText(range, name); };
  // Returned as constructed, without a fault, when no frequency band matches: r10 above 5000000
  // Hz, or r100 up to 2 V above 10000000 Hz outside the four named ranges.
  CalibrationAccuracy cal;
  if (r_source == Source::r10) {
    if (f <= kCalibrationBands[0]) {
      cal = {0.03, 0.025};
    } else if (f <= kCalibrationBands[1]) {
      cal = {0.1, 0.05};
    }
  } else if (r_source == Source::r100 && v <= kLowLevelMax) {
    // Named ranges come before the frequency bands, so "1MEG" at 7000000 Hz gives 0.05 and not the
    // 0.2 of that band.
    if (is("1MEG") || is("3MEG") || is("10MEG") || is("30MEG")) {
      cal = {0.05, 0.05};
    } else if (f <= kCalibrationBands[0]) {
      cal = {0.03, 0.025};
    } else if (f <= kCalibrationBands[1]) {
      cal = {0.05, 0.025};
    } else if (f <= kCalibrationBands[2]) {
      cal = {0.2, 0.05};
    }
  } else if (r_source == Source::r100 && v > kLowLevelMax) {
    // Fewer names count here: "1MEG" has an impedance figure of 0.05 at 2 V but 0.03 at 3 V.
    if (is("10MEG") || is("30MEG")) {
      cal = {0.05, 0.05};
    } else {
      cal = {0.03, 0.025};
    }
  } else {
    return {{}, Fault::invalidCalibrationSource};
  }
  debugLine(debug, [&] {
    return "Calibration accuracy " + std::string(range) + "@" + std::string(nameOf(r_source)) +
           " (" + formatFixed(v, 6) + " V@" + formatTruncated(f) +
           " Hz): " + formatFixed(cal.impedance, 6) + "% Impedance / " + formatFixed(cal.phase, 6) +
           "\u00b0 Phase";
  });
  return {cal};
}

Outcome<CalibrationAccuracy> getCalibrationAccuracy(std::string_view r_source,
                                                    std::string_view range, double v, double f) {
  return getCalibrationAccuracy(sourceOf(r_source), range, v, f, debugEnabled());
}

}  // namespace nothrow

// Passes on the value alone; a caller that needs the correction as well uses the nothrow form.
double getBasicAccuracy(std::string_view model, double accuracy, std::string_view r_source,
                        double f, double zm) {
  return valueOrThrow(nothrow::getBasicAccuracy(model, accuracy, r_source, f, zm)).value;
}

double getBasicAccuracyRDC(double zm) {
  return valueOrThrow(nothrow::getBasicAccuracyRDC(zm)).value;
}

double getKsl(double v) { return valueOrThrow(nothrow::getKsl(v)); }

double getKb(std::string_view bias, double f) { return valueOrThrow(nothrow::getKb(bias, f)); }

CalibrationAccuracy getCalibrationAccuracy(std::string_view r_source, std::string_view range,
                                           double v, double f) {
  return valueOrThrow(nothrow::getCalibrationAccuracy(r_source, range, v, f));
}

}  // namespace calcmod

namespace calcmod::detail {

// Reports the points where a term changes its step or formula. Borders are added as they come,
// unsorted and with repeats: 1000 Hz arrives from each correction table and again as the current
// bias corner. A threshold added to a term above needs its entry here too.
void termBorders(BorderSink& sink) {
  for (std::span<const CorrectionBand> bands :
       {std::span<const CorrectionBand>(kBands100R_PELKAR),
        std::span<const CorrectionBand>(kBands100R), std::span<const CorrectionBand>(kBands10R)}) {
    for (const CorrectionBand& band : bands) sink.add(Quantity::frequency, band.f_h);
  }
  for (const DcBand& band : kDcBands) sink.add(Quantity::impedance, band.zm_l);
  sink.add(Quantity::impedance, kMaxDcResistance);
  // Zero is no table bound, but getKsl answers it with a fault, unlike the levels beside it.
  sink.add(Quantity::level, 0);
  for (const LevelStep& step : kLevelSteps) sink.add(Quantity::level, step.v_h);
  sink.add(Quantity::level, kLowLevelMax);
  sink.add(Quantity::frequency, kCurrentBiasCorner);
  for (double f : kCalibrationBands) sink.add(Quantity::frequency, f);
  sink.add(Quantity::frequency, kKfCorner);
  for (double t : {kKtWindowLow, kKtCentre, kKtWindowHigh}) sink.add(Quantity::temperature, t);
}

}  // namespace calcmod::detail
