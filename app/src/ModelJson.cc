// SPDX-License-Identifier: MIT
// The JSON forms of the answers of the five operations and the model's own functions.
#include <cmath>

#include "app/JsonSurface.h"
#include "calcmod/Voltage.h"

namespace app {

Json toJson(const ComponentLimits& limits) {
  Json out = Json::object();
  out["lower"] = limits.lower;
  out["upper"] = limits.upper;
  return out;
}

Json toJson(const calcmod::VoltageRange& r) {
  Json out = Json::object();
  out["name"] = r.name;
  out["imp_l"] = r.imp_l;
  out["imp_h"] = r.imp_h;
  out["freq_l"] = r.freq_l;
  out["freq_h"] = r.freq_h;
  out["voltage_l"] = r.voltage_l;
  out["voltage_h"] = r.voltage_h;
  out["guaranteed"] = r.guaranteed;
  return out;
}

// Throws calcmod::ValueError when either member is an infinity or NaN, because JSON has no number
// for those. Otherwise the pair passes through unchanged.
std::pair<double, double> finitePair(const std::pair<double, double>& pair) {
  if (!std::isfinite(pair.first) || !std::isfinite(pair.second)) {
    throw calcmod::ValueError("Result is not a finite number");
  }
  return pair;
}

// finitePair runs before the array is built, so a caller gets two finite numbers, in the pair's
// order, or the exception.
Json toJson(const std::pair<double, double>& pair) {
  const auto [first, second] = finitePair(pair);
  return Json::array({first, second});
}

}  // namespace app
