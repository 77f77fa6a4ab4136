// SPDX-License-Identifier: MIT
// The record of `calculation` from a composition: shared by the calculation, the assessment and
// the grid, so that all three answer the same numbers.
#pragma once

#include <cmath>

#include "app/Analysis.h"
#include "app/Api.h"
#include "app/ResultFields.h"
#include "calcmod/Composition.h"
#include "calcmod/Format.h"
#include "calcmod/NoThrow.h"

namespace app::detail {

/// The composition's seven figures, unrounded, indexed by Field.
inline Figures unrounded(const calcmod::Composition& c) noexcept {
  return {c.imp_acc, c.abs_acc, c.abs_pha, c.upper, c.lower, c.pha_acc, c.abs_d};
}

/// The rounded record of a composition without fault; the failure record when a figure is not
/// finite (it overflowed, or came from a value that is not a number).
[[gnu::always_inline]] inline CalculationResult record(const calcmod::Composition& c) noexcept {
  const auto round = [](double x, Field field) {
    return calcmod::roundHalfEven(x, info(field).decimals);
  };
  CalculationResult r;
  r.imp_acc = round(c.imp_acc, Field::imp_acc);
  r.abs_acc = round(c.abs_acc, Field::abs_acc);
  r.abs_pha = round(c.abs_pha, Field::abs_pha);
  r.upper = round(c.upper, Field::upper);
  r.lower = round(c.lower, Field::lower);
  r.pha_acc = round(c.pha_acc, Field::pha_acc);
  r.abs_d = round(c.abs_d, Field::abs_d);
  r.defined = std::isfinite(r.imp_acc) && std::isfinite(r.abs_acc) && std::isfinite(r.abs_pha) &&
              std::isfinite(r.upper) && std::isfinite(r.lower) && std::isfinite(r.pha_acc) &&
              std::isfinite(r.abs_d);
  return r.defined ? r : CalculationResult::undefined();
}

/// The composition of `calculation`: no generous rows, Kf always, no phase floor, the selected
/// measurement range, carrying on through a no-guarantee row.
[[gnu::always_inline]] inline calcmod::Composition composeCalculation(
    const calcmod::TextSettings& settings, double z, double f, double v, double t) {
  return calcmod::detail::composeInline(settings, z, f, v, t, {});
}

[[gnu::always_inline]] inline calcmod::Composition composeCalculation(
    std::string_view device, std::string_view src_imp, double z, double f, double v,
    std::string_view speed, std::string_view cable, std::string_view bias, std::string_view mode,
    double t) {
  return composeCalculation(calcmod::TextSettings::of(device, src_imp, speed, cable, bias, mode), z,
                            f, v, t);
}

/// The voltage range that decides the level of a point: the DC rows in "RDC" mode.
inline const calcmod::VoltageRange* levelRow(std::string_view src_imp, double z, double f,
                                             std::string_view mode) {
  return calcmod::nothrow::getVoltageRange(src_imp, z, mode == "RDC" ? 0 : f).value;
}

/// Absolute accuracy from which the limits and the phase figures lose their meaning, percent.
inline constexpr double kMeaningfulAccuracy = 100;

/// Whether `t` degrees Celsius can be an ambient temperature: not below absolute zero (NaN is
/// left to the number readers). A point at such a temperature has no accuracy statement
/// (`outside`), although `calculation` answers the model's figures for it.
constexpr bool isTemperature(double t) noexcept { return !(t < calcmod::kAbsoluteZero); }

/// What applies to a point with figures, one flag per verdict other than `outside`.
struct Findings {
  bool noGuarantee = false;
  /// No voltage range holds the point: the data sheet states no level there, so no level is
  /// guaranteed (the check of a measurement point answers not valid).
  bool noLevelSpan = false;
  bool levelNotPermitted = false;
  bool beyondMeaning = false;
  const calcmod::VoltageRange* levelRange = nullptr;
};

/// The findings of a composition without fault whose record is `r` (defined).
inline Findings findings(const calcmod::Composition& c, const CalculationResult& r,
                         std::string_view src_imp, double z, double f, double v,
                         std::string_view mode) {
  Findings out;
  out.noGuarantee = c.row != nullptr && c.row->value == 0;
  out.levelRange = levelRow(src_imp, z, f, mode);
  out.noLevelSpan = out.levelRange == nullptr;
  out.levelNotPermitted = out.levelRange != nullptr && !calcmod::permits(*out.levelRange, v);
  out.beyondMeaning = r.abs_acc >= kMeaningfulAccuracy;
  return out;
}

/// The most severe verdict that the findings allow.
constexpr Verdict verdictOf(const Findings& f) noexcept {
  if (f.beyondMeaning) return Verdict::beyond_meaning;
  if (f.levelNotPermitted) return Verdict::level_not_permitted;
  if (f.noGuarantee || f.noLevelSpan) return Verdict::no_guarantee;
  return Verdict::guaranteed;
}

}  // namespace app::detail
