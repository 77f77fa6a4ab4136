// SPDX-License-Identifier: MIT
// The grid: the figures and verdicts of a whole map of points in one call, on several threads.
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "GridBorders.h"
#include "Record.h"
#include "app/Analysis.h"
#include "app/WorkPool.h"
#include "calcmod/Diagnostics.h"
#include "calcmod/Terms.h"

namespace app {
namespace {

// Cells that one thread takes at a time: big enough to make the shared counter cheap, small
// enough to share out the rows that fail fast and those that compute.
constexpr std::size_t kChunk = 256;
// More threads gain little on a grid of at most 160 000 cells, or curves of 100 000.
constexpr unsigned kDefaultThreads = 8;

std::string_view nameOf(Quantity q) {
  switch (q) {
    case Quantity::impedance:
      return "impedance";
    case Quantity::frequency:
      return "frequency";
    case Quantity::level:
      return "level";
    case Quantity::temperature:
      break;
  }
  return "temperature";
}

// Given values: each must be a value of its setting, since a table asks for these points
// themselves and a silently dropped one would shift its columns.
void checkValues(const Axis& axis, std::string_view which, std::uint32_t most) {
  const auto fail = [&](std::string_view why) {
    throw GridError(fmt::format("grid: axis {} ({}): {}", which, nameOf(axis.quantity), why));
  };
  const std::vector<double>& values = axis.values;
  if (values.size() > most) {
    fail(fmt::format("at most {} values ({} given)", most, values.size()));
  }
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double v = values[i];
    if (!std::isfinite(v)) fail(fmt::format("value {} is not finite", i + 1));
    if (axis.quantity == Quantity::temperature) {
      if (v < calcmod::kAbsoluteZero) {
        fail(fmt::format("value {} ({} \u00b0C) is below absolute zero ({} \u00b0C)", i + 1, v,
                         calcmod::kAbsoluteZero));
      }
    } else if (!(v > 0)) {
      fail(fmt::format("value {} ({}) must be positive", i + 1, v));
    }
    if (i > 0 && !(values[i - 1] < v)) {
      fail(fmt::format("values must ascend: value {} ({}) is not above value {} ({})", i + 1, v, i,
                       values[i - 1]));
    }
  }
}

void check(const Axis& axis, std::string_view which, std::uint32_t most) {
  if (!axis.values.empty()) return checkValues(axis, which, most);
  const auto fail = [&](std::string_view why) {
    throw GridError(fmt::format("grid: axis {} ({}): {}", which, nameOf(axis.quantity), why));
  };
  if (axis.count == 0) fail("count must be at least 1");
  if (axis.count > most) fail(fmt::format("count must be at most {}", most));
  if (!std::isfinite(axis.from) || !std::isfinite(axis.to)) fail("bounds must be finite");
  if (!(axis.from < axis.to)) fail("from must be less than to");
  if (axis.log && !(axis.from > 0)) fail("bounds must be positive on a log axis");
}

// Spaced where the values are doubles whatever the ends: a log axis whose ratio of ends is no
// double (1e-300 to 1e300) from the logarithms of the ends, a linear one whose difference of
// ends is none (-1e308 to 1e308) from the ends weighted. Where ratio and difference are doubles,
// as on every axis of the page, the spacing is the page's own.
std::vector<double> valuesOf(const Axis& axis, std::string_view which) {
  if (!axis.values.empty()) return axis.values;
  const double from = axis.from, to = axis.to;
  const double ratio = to / from, span = to - from;
  const double logFrom = std::log(from), logTo = std::log(to);
  std::vector<double> values(axis.count);
  const double last = axis.count - 1;
  for (std::uint32_t i = 0; i < axis.count; ++i) {
    const double t = axis.count == 1 ? 0 : i / last;
    double v = 0;
    if (axis.log) {
      v = std::isfinite(ratio) ? from * std::pow(ratio, t)
                               : std::exp(logFrom + (logTo - logFrom) * t);
    } else {
      v = std::isfinite(span) ? from + span * t : from * (1 - t) + to * t;
    }
    values[i] = std::clamp(v, from, to);  // within the ends, whatever the rounding on the way
  }
  values.front() = from;  // exact
  if (axis.count > 1) values.back() = to;
  for (std::size_t i = 1; i < values.size(); ++i) {
    if (!(values[i - 1] < values[i])) {
      throw GridError(fmt::format("grid: axis {} ({}): from and to are too close for {} values",
                                  which, nameOf(axis.quantity), axis.count));
    }
  }
  return values;
}

double& settingOf(Quantity q, double& z, double& f, double& v, double& t) {
  switch (q) {
    case Quantity::impedance:
      return z;
    case Quantity::frequency:
      return f;
    case Quantity::level:
      return v;
    case Quantity::temperature:
      break;
  }
  return t;
}

// The caller and its helpers; the pool gives fewer helpers when it has no more.
unsigned threadCount(unsigned asked, std::size_t cells) {
  const unsigned n = asked == 0 ? std::min(WorkPool::processors(), kDefaultThreads) : asked;
  const std::size_t chunks = (cells + kChunk - 1) / kChunk;
  return static_cast<unsigned>(std::clamp<std::size_t>(chunks, 1, n));
}

// Appends the little-endian bytes of `x`.
template <typename T>
void put(std::string& out, T x) {
  char bytes[sizeof(T)];
  std::memcpy(bytes, &x, sizeof(T));
  if constexpr (std::endian::native == std::endian::big) std::reverse(bytes, bytes + sizeof(T));
  out.append(bytes, sizeof(T));
}

// The ends of an axis as the borders read them.
Axis spanOf(const Axis& axis) {
  if (axis.values.empty()) return axis;
  return {axis.quantity, axis.values.front(), axis.values.back(),
          static_cast<std::uint32_t>(axis.values.size()), true};
}

}  // namespace

std::vector<double> axisValues(const Axis& axis) {
  check(axis, "x", kMaxCurveCount);
  return valuesOf(axis, "x");
}

Grid Analysis::grid(const GridRequest& request) const {
  check(request.x, "x", request.y ? kMaxAxisCount : kMaxCurveCount);
  if (request.y) {
    check(*request.y, "y", kMaxAxisCount);
    if (request.y->quantity == request.x.quantity) {
      throw GridError("grid: x and y must vary different quantities");
    }
  }
  for (std::size_t i = 0; i < request.figures.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (request.figures[i] == request.figures[j]) {
        throw GridError(
            fmt::format("grid: figure {} is asked for twice", info(request.figures[i]).name));
      }
    }
  }

  Grid grid;
  grid.x = valuesOf(request.x, "x");
  if (request.y) grid.y = valuesOf(*request.y, "y");
  grid.figures = request.figures;
  const std::size_t nx = grid.x.size();
  const std::size_t cells = nx * std::max<std::size_t>(grid.y.size(), 1);
  const std::size_t nfig = grid.figures.size();
  grid.values.assign(nfig * cells, std::numeric_limits<float>::quiet_NaN());
  grid.status.assign(cells, Verdict::outside);

  const Settings& s = request.settings;
  // The text settings are the same in every cell.
  const calcmod::TextSettings texts =
      calcmod::TextSettings::of(s.device, s.src_imp, s.speed, s.cable, s.bias, s.mode);
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    // The cells' debug and printed lines would be thousands of copies of the same few.
    const calcmod::QuietScope quiet;
    for (;;) {
      const std::size_t begin = next.fetch_add(kChunk, std::memory_order_relaxed);
      if (begin >= cells) return;
      const std::size_t end = std::min(begin + kChunk, cells);
      for (std::size_t cell = begin; cell < end; ++cell) {
        double z = s.imp, f = s.freq, v = s.test_volt, t = s.temperature;
        settingOf(request.x.quantity, z, f, v, t) = grid.x[cell % nx];
        if (request.y) settingOf(request.y->quantity, z, f, v, t) = grid.y[cell / nx];
        const calcmod::Composition c = detail::composeCalculation(texts, z, f, v, t);
        if (!c.ok() || !detail::isTemperature(t)) continue;
        const CalculationResult r = detail::record(c);
        if (!r.defined) continue;
        grid.status[cell] = detail::verdictOf(detail::findings(c, r, s.src_imp, z, f, v, s.mode));
        for (std::size_t k = 0; k < nfig; ++k) {
          // A figure beyond a float (infinite where the limits have lost their meaning) is no
          // figure: the cell's verdict says why.
          const auto value = static_cast<float>(figure(r, grid.figures[k]));
          if (std::isfinite(value)) grid.values[k * cells + cell] = value;
        }
      }
    }
  };

  WorkPool::instance().run(work, threadCount(request.threads, cells) - 1);
  GridRequest spanned;
  spanned.settings = request.settings;
  spanned.x = spanOf(request.x);
  if (request.y) spanned.y = spanOf(*request.y);
  grid.borders = detail::gridBorders(spanned);
  return grid;
}

std::string encodeGrid(const Grid& grid) {
  constexpr std::uint32_t kVersion = 2;
  constexpr std::size_t kBorderBytes = 48;
  const std::size_t cells = grid.cells();
  std::string out;
  out.reserve(24 + 8 * (grid.x.size() + grid.y.size()) + 4 * grid.values.size() + cells + 8 +
              kBorderBytes * grid.borders.size());
  out.append("LCRG", 4);
  put<std::uint32_t>(out, kVersion);
  put<std::uint32_t>(out, static_cast<std::uint32_t>(grid.x.size()));
  put<std::uint32_t>(out, static_cast<std::uint32_t>(grid.y.size()));
  put<std::uint32_t>(out, static_cast<std::uint32_t>(grid.figures.size()));
  put<std::uint32_t>(out, static_cast<std::uint32_t>(grid.borders.size()));
  for (double x : grid.x) put(out, x);
  for (double y : grid.y) put(out, y);
  if constexpr (std::endian::native == std::endian::little) {
    out.append(reinterpret_cast<const char*>(grid.values.data()), 4 * grid.values.size());
  } else {
    for (float v : grid.values) put(out, v);
  }
  for (Verdict v : grid.status) out.push_back(static_cast<char>(v));
  out.append((8 - out.size() % 8) % 8, '\0');
  for (const GridBorder& b : grid.borders) {
    put(out, b.at);
    put(out, b.from);
    put(out, b.to);
    out.push_back(static_cast<char>(b.kind));
    out.push_back(static_cast<char>(b.quantity));
    out.append(6, '\0');
    for (const std::string* name : {&b.below, &b.above}) {
      const std::size_t n = std::min(name->size(), kBorderNameBytes);
      out.append(*name, 0, n);
      out.append(kBorderNameBytes - n, '\0');
    }
  }
  return out;
}

}  // namespace app
