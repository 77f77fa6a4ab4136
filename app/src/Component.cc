// SPDX-License-Identifier: MIT
#include "app/Component.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "app/Analysis.h"
#include "calcmod/Portable.h"

namespace app {
namespace {

// Places a part, given by value, unit and loss, on an impedance magnitude and phase at one
// frequency, then spreads the accuracy found there over its electrical quantities and a tolerance
// verdict. JSON arguments are read first, and Analysis::component then runs partPoint, the
// assessment, componentIntervals and judgeTolerance in that order, as each needs the result of the
// one before. Input faults are raised as ComponentInputError and become a CallError at the outer
// call. Quantities are held in base units, while tolerance limits and readings stay in the unit
// the part was given in.
constexpr double kPi = std::numbers::pi;
constexpr double kRadiansPerDegree = kPi / 180;
constexpr double kDegreesPerRadian = 180 / kPi;
constexpr double kRightAngle = 90;
constexpr double kPercent = 100;
// By |X| of the value: below it the series circuit describes a part better, above it parallel.
constexpr double kSeriesBelowOhms = 1000;
// A tolerance smaller than this many times the accuracy leaves much of the span undetermined.
constexpr double kGoodRatio = 4;

// Being noreturn, it may end a function that has to return a value, as in findUnit.
[[noreturn]] void bad(const std::string& reason) { throw ComponentInputError(reason); }

// Exact at the angles where the interval's extremes and poles sit, so that Rs reaches 0 at ±90°
// and Cs a pole at 0° instead of a huge finite number.
double sinDeg(double deg) {
  if (deg == kRightAngle) return 1;
  if (deg == -kRightAngle) return -1;
  if (deg == 0) return 0;
  return calcmod::portable::sin(deg * kRadiansPerDegree);
}
double cosDeg(double deg) {
  if (deg == kRightAngle || deg == -kRightAngle) return 0;
  if (deg == 0) return 1;
  return calcmod::portable::cos(deg * kRadiansPerDegree);
}

// The factor turns a value into farads, henries or ohms, and the kind decides which branch
// partPoint takes.
struct UnitEntry {
  std::string_view text;
  PartKind kind;
  double factor;
};
// Matching is exact and case-sensitive, since m and M differ by nine powers of ten for ohms.
constexpr UnitEntry kUnits[] = {
    {"pF", PartKind::capacitor, 1e-12},     {"nF", PartKind::capacitor, 1e-9},
    {"\u00b5F", PartKind::capacitor, 1e-6}, {"mF", PartKind::capacitor, 1e-3},
    {"F", PartKind::capacitor, 1},          {"pH", PartKind::inductor, 1e-12},
    {"nH", PartKind::inductor, 1e-9},       {"\u00b5H", PartKind::inductor, 1e-6},
    {"mH", PartKind::inductor, 1e-3},       {"H", PartKind::inductor, 1},
    {"m\u03a9", PartKind::resistor, 1e-3},  {"\u03a9", PartKind::resistor, 1},
    {"k\u03a9", PartKind::resistor, 1e3},   {"M\u03a9", PartKind::resistor, 1e6},
};

// One spelling per unit: μ (Greek mu) and u as the micro sign, "ohm" and Ω (U+2126) as Ω.
std::string canonicalUnit(std::string_view unit) {
  std::string out(unit);
  const auto replace = [&](std::string_view from, std::string_view to) {
    for (std::size_t at = out.find(from); at != std::string::npos; at = out.find(from, at)) {
      out.replace(at, from.size(), to);
      // Moving past the inserted text keeps the search from looking at it again.
      at += to.size();
    }
  };
  replace("ohm", "\u03a9");
  replace("Ohm", "\u03a9");
  replace("\u2126", "\u03a9");
  replace("\u03bc", "\u00b5");
  // Only a leading u counts as the prefix, so uF becomes µF; a lone u stays as it is and is then
  // refused by findUnit.
  if (out.size() > 1 && out[0] == 'u') out.replace(0, 1, "\u00b5");
  return out;
}

const UnitEntry& findUnit(std::string_view unit) {
  // Most units come spelt as listed (each listed spelling is its own canonical one).
  for (const UnitEntry& u : kUnits) {
    if (u.text == unit) return u;
  }
  const std::string canonical = canonicalUnit(unit);
  for (const UnitEntry& u : kUnits) {
    if (u.text == canonical) return u;
  }
  bad(
      fmt::format("unknown unit '{}': use pF, nF, \u00b5F, mF, F, nH, \u00b5H, mH, H, m\u03a9, "
                  "\u03a9, k\u03a9 or M\u03a9",
                  unit));
}

// |θ| of a C or L from its loss, degrees.
double lossAngle(const ComponentPart& part, PartKind kind) {
  if (part.phase) {
    const double p = *part.phase;
    if (kind == PartKind::capacitor && !(p < 0)) bad("a capacitor's phase must be below 0\u00b0");
    if (kind == PartKind::inductor && !(p > 0)) bad("an inductor's phase must be above 0\u00b0");
    return std::abs(p);
  }
  if (part.d) return kRightAngle - calcmod::portable::atan(*part.d) * kDegreesPerRadian;
  if (part.q) {
    if (*part.q == 0) bad("Q must be above 0 for a capacitor or an inductor");
    return calcmod::portable::atan(*part.q) * kDegreesPerRadian;
  }
  return kRightAngle;
}

void checkLoss(const ComponentPart& part) {
  const int given = int{part.phase.has_value()} + int{part.d.has_value()} + int{part.q.has_value()};
  if (given > 1) bad("give at most one of phase, D and Q");
  // The negated form also refuses NaN, for which both comparisons are false.
  if (part.phase && !(*part.phase >= -kRightAngle && *part.phase <= kRightAngle)) {
    bad("the phase must lie between -90\u00b0 and 90\u00b0");
  }
  if (part.d && !(std::isfinite(*part.d) && *part.d >= 0)) bad("D must be a number of 0 or more");
  if (part.q && !(std::isfinite(*part.q) && *part.q >= 0)) bad("Q must be a number of 0 or more");
}

// The box |Z| z_lo…z_hi, θ t_lo…t_hi with the angles where quantities are evaluated: the edges
// and the extremes, zeros and poles inside. Their sines and cosines are worked out once for all
// the quantities, as are the nominal point's.
struct Box {
  double z = 0, s = 0, c = 0, th = 0;  // the nominal point
  std::array<double, 2> zs{};
  std::array<double, 5> t{}, sin{}, cos{};
  std::size_t n_angles = 0;
};

Box boxOf(double z, double th, double z_lo, double z_hi, double t_lo, double t_hi) {
  Box b;
  b.z = z;
  b.th = th;
  b.s = sinDeg(th);
  b.c = cosDeg(th);
  b.zs = {z_lo, z_hi};
  b.t[0] = t_lo;
  b.t[1] = t_hi;
  b.n_angles = 2;
  for (const double special : {-kRightAngle, 0.0, kRightAngle}) {
    if (special > t_lo && special < t_hi) b.t[b.n_angles++] = special;
  }
  for (std::size_t i = 0; i < b.n_angles; ++i) {
    b.sin[i] = sinDeg(b.t[i]);
    b.cos[i] = cosDeg(b.t[i]);
  }
  return b;
}

// What a quantity depends on: a quantity of θ alone (D, Q, θ) is not evaluated again at the
// other |Z|, nor one of |Z| alone at the other angles, where it takes the same values.
enum class Of { both, z, angle };

// Minimum and maximum of a quantity f(|Z|, sin θ, cos θ, θ) over the box, from the corners and
// the angles inside it where the quantity has an extreme, a zero or a pole; between those it is
// monotonic.
template <typename F>
QuantityInterval interval(F f, const Box& b, bool may_reach_zero = true, Of of = Of::both) {
  QuantityInterval q;
  q.nominal = f(b.z, b.s, b.c, b.th);
  bool unbounded = false;
  double lo = std::numeric_limits<double>::infinity();
  double hi = -lo;
  double least = lo;  // the smallest magnitude
  const std::size_t n_zs = of == Of::angle ? 1 : b.zs.size();
  const std::size_t n_angles = of == Of::z ? 1 : b.n_angles;
  for (std::size_t j = 0; j < n_zs; ++j) {
    const double zz = b.zs[j];
    for (std::size_t i = 0; i < n_angles; ++i) {
      const double v = f(zz, b.sin[i], b.cos[i], b.t[i]);
      if (!std::isfinite(v)) {
        unbounded = true;
        continue;
      }
      lo = std::min(lo, v);
      hi = std::max(hi, v);
      least = std::min(least, std::abs(v));
    }
  }
  const bool any_finite = lo <= hi;
  const bool reaches_zero = may_reach_zero && any_finite && lo <= 0 && hi >= 0;
  if (!unbounded && !reaches_zero) {
    q.resolved = true;
    q.lower = lo;
    q.upper = hi;
  } else if (!unbounded) {
    q.at_most = std::max(std::abs(lo), std::abs(hi));
  } else if (any_finite && least > 0) {
    // A pole inside the box: the magnitude only grows towards it, also where the sign changes
    // through it (Cs and Lp at 0°), so its least value is among the points.
    q.at_least = least;
  }
  return q;
}

}  // namespace

std::string_view toString(PartKind kind) {
  switch (kind) {
    case PartKind::capacitor:
      return "capacitor";
    case PartKind::inductor:
      return "inductor";
    case PartKind::resistor:
      break;
  }
  return "resistor";
}

std::string_view toString(ToleranceOutcome::Verdict v) {
  switch (v) {
    case ToleranceOutcome::Verdict::pass:
      return "pass";
    case ToleranceOutcome::Verdict::fail:
      return "fail";
    case ToleranceOutcome::Verdict::undetermined:
      break;
  }
  return "undetermined";
}

namespace {

// The point must be the one the quantities were computed from: componentIntervals fills Cs and Cp
// only for a capacitor, Ls and Lp only for an inductor, and these are dereferenced without a test.
// The reference returned points into q.
const QuantityInterval& own(const PartPoint& point, const ComponentQuantities& q) {
  const bool series = point.circuit == Circuit::series;
  switch (point.kind) {
    case PartKind::capacitor:
      return series ? *q.Cs : *q.Cp;
    case PartKind::inductor:
      return series ? *q.Ls : *q.Lp;
    case PartKind::resistor:
      break;
  }
  return q.Z;
}

// Works in the part's own unit, without the unit factor: 100 nF at 5 % gives 95 and 105. It needs
// no accuracy figure, so the limits can be shown even where no verdict is possible.
ToleranceOutcome toleranceLimits(const ComponentPart& part, const ComponentTolerance& tolerance) {
  ToleranceOutcome out;
  out.percent = tolerance.percent;
  out.nominal = part.value;
  out.limit_lower = part.value * (1 - tolerance.percent / kPercent);
  out.limit_upper = part.value * (1 + tolerance.percent / kPercent);
  out.reading = tolerance.reading;
  return out;
}

}  // namespace

PartPoint partPoint(const ComponentPart& part, double frequency) {
  if (std::isnan(frequency)) bad("the frequency is not a number");
  if (!std::isfinite(frequency)) bad("the frequency must be a finite number");
  if (!(frequency > 0)) bad("the frequency must be above 0 Hz");
  if (!(std::isfinite(part.value) && part.value > 0)) bad("the value must be a number above 0");
  // Has to come before lossAngle, which relies on at most one loss figure being present and in
  // range.
  checkLoss(part);
  const UnitEntry& unit = findUnit(part.unit);
  const double value = part.value * unit.factor;
  const double omega = 2 * kPi * frequency;

  PartPoint p;
  // A value in ohms is taken as |Z| itself. The sign of the phase then chooses the kind: negative
  // is a capacitor, positive an inductor, and zero or none a resistor.
  if (unit.kind == PartKind::resistor) {
    if (part.d || part.q) bad("with an impedance value give the phase, not D or Q");
    p.impedance = value;
    p.phase = part.phase.value_or(0);
    p.kind =
        p.phase < 0 ? PartKind::capacitor : (p.phase > 0 ? PartKind::inductor : PartKind::resistor);
    p.circuit = p.impedance < kSeriesBelowOhms ? Circuit::series : Circuit::parallel;
    if (part.circuit != Circuit::automatic) p.circuit = part.circuit;
    return p;
  }
  p.kind = unit.kind;
  const double angle = lossAngle(part, unit.kind);
  // At 1 kHz, 1 µF has 159 Ω and so defaults to series, while 100 nF has 1592 Ω and defaults to
  // parallel.
  const double reactance = unit.kind == PartKind::capacitor ? 1 / (omega * value) : omega * value;
  p.circuit = part.circuit != Circuit::automatic
                  ? part.circuit
                  : (reactance < kSeriesBelowOhms ? Circuit::series : Circuit::parallel);
  const double s = sinDeg(angle);
  // Series: the value sets Xs, and |Z| = |Xs| / sin|θ|; parallel: it sets B, and |Y| = |B| /
  // sin|θ|.
  p.impedance = p.circuit == Circuit::series ? reactance / s : reactance * s;
  p.phase = unit.kind == PartKind::capacitor ? -angle : angle;
  // Catches an angle that comes out as 0 from a huge D, which gives infinity in series and 0 in
  // parallel, and values so extreme that the reactance overflows or vanishes.
  if (!(std::isfinite(p.impedance) && p.impedance > 0)) bad("the value gives no finite impedance");
  return p;
}

ComponentQuantities componentIntervals(const PartPoint& point, double frequency, double abs_acc,
                                       double abs_pha) {
  const double omega = 2 * kPi * frequency;
  const double z = point.impedance;
  const double th = point.phase;
  const double a = std::abs(abs_acc) / kPercent;
  const double d = std::abs(abs_pha);
  const double z_lo = std::max(0.0, z * (1 - a));
  const double z_hi = z * (1 + a);
  const double t_lo = std::max(-kRightAngle, th - d);
  const double t_hi = std::min(kRightAngle, th + d);
  const Box box = boxOf(z, th, z_lo, z_hi, t_lo, t_hi);
  const auto over = [&](auto f, bool may_reach_zero = true, Of of = Of::both) {
    return interval(f, box, may_reach_zero, of);
  };

  ComponentQuantities q;
  if (point.kind == PartKind::capacitor) {
    q.Cs = over([&](double zz, double s, double, double) { return -1 / (omega * zz * s); });
    q.Cp = over([&](double zz, double s, double, double) { return -s / (omega * zz); });
  } else if (point.kind == PartKind::inductor) {
    q.Ls = over([&](double zz, double s, double, double) { return zz * s / omega; });
    q.Lp = over([&](double zz, double s, double, double) { return zz / (omega * s); });
  }
  q.Rs = over([](double zz, double, double c, double) { return zz * c; });
  q.Rp = over([](double zz, double, double c, double) { return zz / c; });
  q.Xs = over([](double zz, double s, double, double) { return zz * s; });
  q.G = over([](double zz, double, double c, double) { return c / zz; });
  q.B = over([](double zz, double s, double, double) { return -s / zz; });
  q.D = over([](double, double s, double c, double) { return std::abs(c / s); }, true, Of::angle);
  q.Q = over([](double, double s, double c, double) { return std::abs(s / c); }, true, Of::angle);
  q.Z = over([](double zz, double, double, double) { return zz; }, true, Of::z);
  q.theta = over([](double, double, double, double t) { return t; }, false, Of::angle);
  return q;
}

// Names the interval that own picks, so the two switches must be changed together.
std::string_view ownQuantity(const PartPoint& point) {
  const bool series = point.circuit == Circuit::series;
  switch (point.kind) {
    case PartKind::capacitor:
      return series ? "Cs" : "Cp";
    case PartKind::inductor:
      return series ? "Ls" : "Lp";
    case PartKind::resistor:
      break;
  }
  return "Z";
}

// Narrows the limits by the accuracy to get the range of readings that surely pass, then judges
// the reading if there is one. With 100 nF, 5 % and an accuracy of ±1 %, the limits 95 and 105
// become 95 / 0.99 = 95.96 and 105 / 1.01 = 103.96, and the ratio is 5.
ToleranceOutcome judgeTolerance(const ComponentPart& part, const PartPoint& point,
                                const ComponentQuantities& quantities,
                                const ComponentTolerance& tolerance) {
  ToleranceOutcome out = toleranceLimits(part, tolerance);
  const QuantityInterval& q = own(point, quantities);
  // An unresolved interval has no lower and upper to scale by, so acceptance and ratio are left
  // out.
  if (!q.resolved) {
    out.warning = fmt::format("The part's value {}.", kUnresolved);
    if (tolerance.reading) out.verdict = ToleranceOutcome::Verdict::undetermined;
    return out;
  }
  // The true value of a reading r lies in [r·k_lo, r·k_hi]: the interval scales with the reading.
  const double k_lo = q.lower / q.nominal;
  const double k_hi = q.upper / q.nominal;
  const double accuracy = std::max(1 - k_lo, k_hi - 1) * kPercent;
  out.ratio = accuracy > 0 ? tolerance.percent / accuracy : std::numeric_limits<double>::infinity();
  const double accept_lower = out.limit_lower / k_lo;
  const double accept_upper = out.limit_upper / k_hi;
  // When the accuracy is wider than the tolerance the limits cross: 0.5 % with ±1 % gives 99.5 /
  // 0.99 = 100.51 above 100.5 / 1.01 = 99.50, and no acceptance range is set.
  if (accept_lower <= accept_upper) {
    out.accept_lower = accept_lower;
    out.accept_upper = accept_upper;
  }
  if (!out.accept_lower) {
    out.warning = "No reading can pass: the accuracy is wider than the tolerance.";
  } else if (*out.ratio < kGoodRatio) {
    out.warning = fmt::format(
        "The tolerance is only {:.1f} times the accuracy (below 4 : 1): the guard bands take "
        "much of it.",
        *out.ratio);
  }
  if (tolerance.reading) {
    const double r = *tolerance.reading;
    // A pass needs the whole interval of the reading inside the limits and a fail needs it wholly
    // outside. In the ±1 % example a reading of 95.5 covers 94.5 to 96.5, which straddles 95, so
    // it stays undetermined.
    if (r * k_lo >= out.limit_lower && r * k_hi <= out.limit_upper) {
      out.verdict = ToleranceOutcome::Verdict::pass;
    } else if (r * k_hi < out.limit_lower || r * k_lo > out.limit_upper) {
      out.verdict = ToleranceOutcome::Verdict::fail;
    } else {
      out.verdict = ToleranceOutcome::Verdict::undetermined;
    }
  }
  return out;
}

ComponentAnalysis Analysis::component(const Settings& s, const ComponentPart& part,
                                      const std::optional<ComponentTolerance>& tolerance) const {
  // Checked before anything is computed, so a bad tolerance is refused even where the settings
  // would give no accuracy.
  if (tolerance) {
    if (!(std::isfinite(tolerance->percent) && tolerance->percent > 0)) {
      bad("the tolerance must be above 0 %");
    }
    // Beyond 100 % the lower limit is below zero: no part has such a value.
    if (tolerance->percent > kPercent) bad("the tolerance must be 100 % or less");
    if (!std::isfinite(part.value * (1 + tolerance->percent / kPercent))) {
      bad("the tolerance limits of this value lie beyond the range of a double");
    }
    if (tolerance->reading && !(std::isfinite(*tolerance->reading) && *tolerance->reading > 0)) {
      bad("the reading must be a number above 0");
    }
  }
  if (s.mode == "RDC") {
    bad("a part is measured in AC mode: RDC (DC resistance) has no capacitance or inductance");
  }
  ComponentAnalysis out;
  out.point = partPoint(part, s.freq);
  out.frequency = s.freq;
  Settings at = s;
  // The assessment is made at the part's own |Z|; whatever impedance the settings brought is
  // replaced in a copy.
  at.imp = out.point.impedance;
  out.assessment = assessment(at);
  out.result = out.assessment.result;
  // Without an accuracy there is no box, so the quantities stay unset. The tolerance still gets
  // its limits, and a given reading counts as undetermined.
  if (!out.result.defined || !out.assessment.breakdown) {
    if (tolerance) {
      ToleranceOutcome t = toleranceLimits(part, *tolerance);
      t.warning = "There is no accuracy statement at these settings.";
      if (t.reading) t.verdict = ToleranceOutcome::Verdict::undetermined;
      out.tolerance = t;
    }
    return out;
  }
  // The box from the figures before rounding: the rounded ones are for reading, not for sums.
  const Figures& unrounded = out.assessment.breakdown->unrounded;
  out.quantities =
      componentIntervals(out.point, s.freq, unrounded[static_cast<std::size_t>(Field::abs_acc)],
                         unrounded[static_cast<std::size_t>(Field::abs_pha)]);
  if (tolerance) out.tolerance = judgeTolerance(part, out.point, *out.quantities, *tolerance);
  return out;
}

}  // namespace app
