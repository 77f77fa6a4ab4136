// SPDX-License-Identifier: MIT
// Spans along a path. Between two neighbouring borders of the model (calcmod/Borders.h) a point's
// rows, ranges and formulas stay the same, and along each path the figure is there a convex
// function of the path's value: a sum of terms in z and 1/z times the linear Kf, a level factor
// a + b/v, or a temperature factor linear on each side of its centre. So on each side of the
// figure's lowest point the figure and the verdict change monotonically, and bisection finds each
// change exactly once.
#include "app/Spans.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "Record.h"
#include "calcmod/Borders.h"
#include "calcmod/CalcMod.h"

namespace app {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
// How far inside a piece its ends are read, relative: far below the edges' precision.
constexpr double kInside = 1e-12;
// Bisections stop ten times finer than the promised precision.
constexpr double kBisection = kSpanPrecision / 10;
// The golden section of the search for a piece's lowest figure.
const double kGolden = (std::sqrt(5.0) - 1) / 2;
constexpr int kGoldenSteps = 120;

struct State {
  Verdict verdict = Verdict::outside;
  bool within = false;
  bool operator==(const State&) const = default;
};

bool frequencyPath(PathKind kind) {
  return kind == PathKind::impedance || kind == PathKind::inductance ||
         kind == PathKind::capacitance;
}

std::string withUnit(double value, std::string_view unit) {
  return fmt::format("{:.15g} {}", value, unit);
}

[[noreturn]] void fail(const std::string& why) { throw SpanError("spans: " + why); }

void check(const SpanRequest& r) {
  const auto positiveFinite = [](double x) { return std::isfinite(x) && x > 0; };
  if (!std::isfinite(r.from) || !std::isfinite(r.to)) fail("from and to must be finite numbers");
  if (!(r.from < r.to)) fail("from must be less than to");
  if (frequencyPath(r.path) && !(r.from > 0)) fail("the frequencies must be positive");
  if (r.path == PathKind::level && !(r.from > 0)) fail("the levels must be positive");
  if (r.path == PathKind::inductance && !positiveFinite(r.part)) {
    fail("the inductance must be a positive finite number of henries");
  }
  if (r.path == PathKind::capacitance && !positiveFinite(r.part)) {
    fail("the capacitance must be a positive finite number of farads");
  }
  if (r.figure == Field::upper || r.figure == Field::lower) {
    fail(
        fmt::format("{} is not an accuracy figure (one of imp_acc, abs_acc, abs_pha, pha_acc, "
                    "abs_d)",
                    info(r.figure).name));
  }
  if (!positiveFinite(r.limit)) fail("the limit must be a positive finite number");
  const Settings& s = r.settings;
  struct Fixed {
    bool used;
    double value;
    std::string_view name;
  };
  const Fixed fixed[] = {
      {r.path == PathKind::impedance || !frequencyPath(r.path), s.imp, "impedance"},
      {!frequencyPath(r.path), s.freq, "frequency"},
      {r.path != PathKind::level, s.test_volt, "test signal level"},
      {r.path != PathKind::temperature, s.temperature, "temperature"},
  };
  for (const Fixed& f : fixed) {
    if (f.used && !std::isfinite(f.value))
      fail(fmt::format("the {} is not a finite number", f.name));
  }
  const auto span = calcmod::accuracySpan(s.src_imp, s.device);
  if (!span) {
    fail(fmt::format("the source \"{}\" with the model \"{}\" has no accuracy tables", s.src_imp,
                     s.device));
  }
  const double low = frequencyPath(r.path) ? r.from : s.freq;
  const double high = frequencyPath(r.path) ? r.to : s.freq;
  if (high < span->freq_l || low > span->freq_h) {
    fail(fmt::format("{} lies outside the frequencies of {} at the {} source ({} to {})",
                     frequencyPath(r.path) ? fmt::format("the path from {} to {}",
                                                         withUnit(low, "Hz"), withUnit(high, "Hz"))
                                           : fmt::format("the frequency {}", withUnit(low, "Hz")),
                     s.src_imp == "10R" ? "either model" : s.device, s.src_imp,
                     withUnit(span->freq_l, "Hz"), withUnit(span->freq_h, "Hz")));
  }
}

// The point of each value of the path, and what the model says there.
class Path {
 public:
  explicit Path(const SpanRequest& r)
      : r_(r),
        texts_(calcmod::TextSettings::of(r.settings.device, r.settings.src_imp, r.settings.speed,
                                         r.settings.cable, r.settings.bias, r.settings.mode)) {}

  struct Point {
    double z, f, v, t;
  };

  Point at(double p) const {
    const Settings& s = r_.settings;
    Point x{s.imp, s.freq, s.test_volt, s.temperature};
    switch (r_.path) {
      case PathKind::impedance:
        x.f = p;
        break;
      case PathKind::inductance:
        x.f = p;
        x.z = kTwoPi * p * r_.part;
        break;
      case PathKind::capacitance:
        x.f = p;
        x.z = 1 / (kTwoPi * p * r_.part);
        break;
      case PathKind::level:
        x.v = p;
        break;
      case PathKind::temperature:
        x.t = p;
        break;
    }
    return x;
  }

  calcmod::Composition compose(const Point& x) const {
    return detail::composeCalculation(texts_, x.z, x.f, x.v, x.t);
  }

  State state(double p) const {
    const Point x = at(p);
    const calcmod::Composition c = compose(x);
    if (!c.ok() || !detail::isTemperature(x.t)) return {};
    const CalculationResult r = detail::record(c);
    if (!r.defined) return {};
    const Verdict verdict = detail::verdictOf(
        detail::findings(c, r, r_.settings.src_imp, x.z, x.f, x.v, r_.settings.mode));
    return {verdict, figure(r, r_.figure) <= r_.limit};
  }

  // The figure before rounding; infinite where there is none.
  double unrounded(double p) const {
    const calcmod::Composition c = compose(at(p));
    if (!c.ok()) return std::numeric_limits<double>::infinity();
    return detail::unrounded(c)[static_cast<std::size_t>(r_.figure)];
  }

  // The names of the rows and range that hold the point at `p`.
  std::array<std::string, 3> names(double p) const {
    const Point x = at(p);
    const calcmod::Composition c = compose(x);
    std::array<std::string, 3> out;
    if (c.row != nullptr) out[0] = std::string(c.row->name);
    if (c.measurementRange != nullptr) out[1] = std::string(c.measurementRange->name);
    if (const auto* row = detail::levelRow(r_.settings.src_imp, x.z, x.f, r_.settings.mode)) {
      out[2] = std::string(row->name);
    }
    return out;
  }

  // The path's values where a border of the tables or rules lies, strictly inside it.
  std::vector<double> borders() const {
    std::vector<double> out;
    const auto inside = [&](double p) {
      if (r_.from < p && p < r_.to) out.push_back(p);
    };
    switch (r_.path) {
      case PathKind::impedance:
      case PathKind::inductance:
      case PathKind::capacitance:
        for (double f : calcmod::borders(calcmod::Quantity::frequency)) inside(f);
        if (r_.path == PathKind::inductance) {
          for (double z : calcmod::borders(calcmod::Quantity::impedance)) {
            inside(z / (kTwoPi * r_.part));
          }
        } else if (r_.path == PathKind::capacitance) {
          for (double z : calcmod::borders(calcmod::Quantity::impedance)) {
            inside(1 / (kTwoPi * r_.part * z));
          }
        }
        break;
      case PathKind::level:
        for (double v : calcmod::borders(calcmod::Quantity::level)) inside(v);
        break;
      case PathKind::temperature:
        for (double t : calcmod::borders(calcmod::Quantity::temperature)) inside(t);
        inside(calcmod::kAbsoluteZero);  // no temperature below it
        break;
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  }

 private:
  const SpanRequest& r_;
  calcmod::TextSettings texts_;
};

double middle(double a, double b) {
  // Geometric on a positive span of more than an octave, so that decades halve alike.
  if (a > 0 && b > 2 * a) return std::sqrt(a * b);
  return a + (b - a) / 2;
}

bool closeEnough(double a, double b) {
  return b - a <= kBisection * std::max({std::fabs(a), std::fabs(b), 1e-300});
}

// Where the figure is lowest in [lo, hi], by golden section (the figure is convex there).
double lowest(const Path& path, double lo, double hi) {
  const bool log = lo > 0;
  const auto to = [&](double p) { return log ? std::log(p) : p; };
  const auto from = [&](double u) { return log ? std::exp(u) : u; };
  double a = to(lo), b = to(hi);
  double c = b - kGolden * (b - a), d = a + kGolden * (b - a);
  double fc = path.unrounded(from(c)), fd = path.unrounded(from(d));
  for (int i = 0; i < kGoldenSteps && !closeEnough(from(a), from(b)); ++i) {
    if (fc <= fd) {
      b = d;
      d = c;
      fd = fc;
      c = b - kGolden * (b - a);
      fc = path.unrounded(from(c));
    } else {
      a = c;
      c = d;
      fc = fd;
      d = a + kGolden * (b - a);
      fd = path.unrounded(from(d));
    }
  }
  return std::clamp(from(middle(a, b)), lo, hi);
}

struct Change {
  double at;  // the first value of the new state
  State state;
};

// The changes of state on [lo, hi], where each part of the state (the limit, the meaning of the
// figures) changes at most once; `first` is the state at lo. Answers the state at hi.
State monotoneChanges(const Path& path, double lo, double hi, State first,
                      std::vector<Change>& out) {
  const State last = path.state(hi);
  // A few more rounds than the two changes there can be, should rounding add one.
  constexpr int kRounds = 8;
  for (int i = 0; i < kRounds && first != last; ++i) {
    double l = lo, h = hi;
    while (!closeEnough(l, h)) {
      const double m = middle(l, h);
      if (m <= l || m >= h) break;
      (path.state(m) == first ? l : h) = m;
    }
    first = path.state(h);
    out.push_back({h, first});
    lo = h;
  }
  return last;
}

void addPiece(std::vector<SpanPiece>& pieces, double from, bool fromIn, double to, bool toIn,
              State s) {
  if (!pieces.empty()) {
    SpanPiece& last = pieces.back();
    if (last.verdict == s.verdict && last.within == s.within) {
      last.to = to;
      last.to_included = toIn;
      return;
    }
  }
  pieces.push_back({from, to, fromIn, toIn, s.verdict, s.within});
}

// The pieces of the open interval (a, b), which holds no border.
void interior(const Path& path, double a, double b, std::vector<SpanPiece>& pieces) {
  const double step = std::min((b - a) / 4, kInside * std::max(std::fabs(a), std::fabs(b)));
  const double lo = a + step, hi = b - step;
  if (!(lo < hi)) {
    addPiece(pieces, a, false, b, false, path.state(middle(a, b)));
    return;
  }
  const double m = lowest(path, lo, hi);
  const State first = path.state(lo);
  std::vector<Change> changes;
  const State middleState = monotoneChanges(path, lo, m, first, changes);
  monotoneChanges(path, m, hi, middleState, changes);
  double start = a;
  bool startIn = false;
  State state = first;
  for (const Change& c : changes) {
    addPiece(pieces, start, startIn, c.at, false, state);
    start = c.at;
    startIn = true;
    state = c.state;
  }
  addPiece(pieces, start, startIn, b, false, state);
}

constexpr std::string_view kTables[] = {"accuracy_row", "measurement_range", "voltage_row"};

}  // namespace

std::string_view toString(PathKind kind) noexcept {
  switch (kind) {
    case PathKind::impedance:
      return "impedance";
    case PathKind::inductance:
      return "inductance";
    case PathKind::capacitance:
      return "capacitance";
    case PathKind::level:
      return "level";
    case PathKind::temperature:
      break;
  }
  return "temperature";
}

Spans Analysis::spans(const SpanRequest& request) const {
  check(request);
  const Path path(request);
  // The path's own debug and printed lines would be hundreds of copies of the same few.
  const calcmod::QuietScope quiet;
  std::vector<double> points = path.borders();
  points.insert(points.begin(), request.from);
  points.push_back(request.to);

  Spans out;
  addPiece(out.pieces, request.from, true, request.from, true, path.state(request.from));
  for (std::size_t i = 1; i < points.size(); ++i) {
    const double a = points[i - 1], b = points[i];
    interior(path, a, b, out.pieces);
    addPiece(out.pieces, b, true, b, true, path.state(b));
    if (i + 1 == points.size()) break;
    // What the border changes, read just either side of it.
    const double next = points[i + 1];
    const double step = kInside * std::fabs(b);
    const auto before = path.names(std::max(b - step, middle(a, b)));
    const auto after = path.names(std::min(b + step, middle(b, next)));
    PathBorder border{b, {}};
    for (std::size_t k = 0; k < before.size(); ++k) {
      if (before[k] != after[k]) {
        border.changes.push_back({std::string(kTables[k]), before[k], after[k]});
      }
    }
    if (!border.changes.empty()) out.borders.push_back(std::move(border));
  }
  for (const SpanPiece& p : out.pieces) {
    if (p.verdict == Verdict::guaranteed && p.within) {
      out.within.push_back({p.from, p.to, p.from_included, p.to_included});
    }
  }
  return out;
}

}  // namespace app
