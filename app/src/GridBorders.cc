// SPDX-License-Identifier: MIT
// The borders a map draws: where the measurement range or the voltage row of its points changes.
// The model lists every value where one may (calcmod/Borders.h); a border is drawn where the
// names either side of it differ, in segments along the other axis split at that axis's borders.
#include "GridBorders.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "Record.h"
#include "calcmod/Borders.h"
#include "calcmod/Diagnostics.h"
#include "calcmod/NoThrow.h"

namespace app::detail {
namespace {

// How far either side of a border its neighbours are read, relative.
constexpr double kSide = 1e-9;

std::optional<calcmod::Quantity> modelQuantity(Quantity q) {
  if (q == Quantity::impedance) return calcmod::Quantity::impedance;
  if (q == Quantity::frequency) return calcmod::Quantity::frequency;
  return std::nullopt;  // the ranges and rows do not depend on the level or the temperature
}

struct Names {
  std::string range;
  std::string row;
};

Names namesAt(const Settings& s, double z, double f) {
  Names out;
  const auto range = calcmod::nothrow::getMeasurementRange(s.src_imp, z);
  if (range.ok()) out.range = std::string(range.value->name);
  if (const calcmod::VoltageRange* row = levelRow(s.src_imp, z, f, s.mode)) {
    out.row = std::string(row->name);
  }
  return out;
}

void set(Quantity q, double value, double& z, double& f) {
  if (q == Quantity::impedance) z = value;
  if (q == Quantity::frequency) f = value;
}

}  // namespace

std::vector<GridBorder> gridBorders(const GridRequest& request) {
  std::vector<GridBorder> out;
  const Settings& s = request.settings;
  if (s.src_imp != "100R" && s.src_imp != "10R") return out;
  // The tables' "No measurement range identified!" would print once a probe outside them.
  const calcmod::QuietScope quiet;
  const auto along = [&](const Axis& axis, const std::optional<Axis>& other) {
    const auto q = modelQuantity(axis.quantity);
    if (!q) return;
    // The other axis, split where its own borders may change the names.
    std::vector<double> cuts;
    if (other) {
      cuts.push_back(other->from);
      if (const auto r = modelQuantity(other->quantity)) {
        for (double b : calcmod::borders(*r)) {
          if (other->from < b && b < other->to) cuts.push_back(b);
        }
      }
      cuts.push_back(other->to);
    }
    for (double at : calcmod::borders(*q)) {
      if (!(axis.from < at && at < axis.to) || !(at > 0)) continue;
      const std::size_t pieces = other ? cuts.size() - 1 : 1;
      std::optional<GridBorder> open[2];  // the segment growing, per kind
      const auto close = [&](int kind) {
        if (open[kind]) out.push_back(std::move(*open[kind]));
        open[kind].reset();
      };
      for (std::size_t i = 0; i < pieces; ++i) {
        double z = s.imp, f = s.freq;
        double from = 0, to = 0;
        if (other) {
          from = cuts[i];
          to = cuts[i + 1];
          const double mid = from > 0 ? std::sqrt(from * to) : from + (to - from) / 2;
          set(other->quantity, mid, z, f);
        }
        double zb = z, fb = f, za = z, fa = f;
        set(axis.quantity, at * (1 - kSide), zb, fb);
        set(axis.quantity, at * (1 + kSide), za, fa);
        const Names below = namesAt(s, zb, fb);
        const Names above = namesAt(s, za, fa);
        const std::pair<const std::string*, const std::string*> kinds[] = {
            {&below.range, &above.range}, {&below.row, &above.row}};
        for (int k = 0; k < 2; ++k) {
          const auto& [b, a] = kinds[k];
          if (*b == *a) {
            close(k);
            continue;
          }
          if (open[k] && open[k]->below == *b && open[k]->above == *a && open[k]->to == from) {
            open[k]->to = to;
            continue;
          }
          close(k);
          open[k] =
              GridBorder{static_cast<GridBorder::Kind>(k), axis.quantity, at, from, to, *b, *a};
        }
      }
      close(0);
      close(1);
    }
  };
  along(request.x, request.y);
  if (request.y) along(*request.y, request.x);
  return out;
}

}  // namespace app::detail
