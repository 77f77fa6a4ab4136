// SPDX-License-Identifier: MIT
// The component operation's arguments (settings, part, tolerance), built from the input so that
// most calls get past the JSON's shape to the analysis: settings and part members picked from
// their lists or made up, numbers ordinary, extreme or given as texts. A call answers JSON that
// reads back with finite numbers only, whose intervals hold their nominal value and whose
// tolerance (at most 100 %) has finite, ordered limits around the acceptance limits; or it is
// refused with an `arguments` error that names the operation. Anything else is a fault.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "app/Analysis.h"
#include "app/JsonSurface.h"
#include "calcmod/Diagnostics.h"

namespace {

using app::Json;

Json pick(FuzzedDataProvider& in, const std::vector<const char*>& listed) {
  const std::size_t k = in.ConsumeIntegralInRange<std::size_t>(0, listed.size());
  if (k < listed.size()) return listed[k];
  return in.ConsumeRandomLengthString(16);
}

Json numberOf(FuzzedDataProvider& in, const std::vector<double>& typical) {
  constexpr double kMax = std::numeric_limits<double>::max();
  switch (in.ConsumeIntegralInRange(0, 5)) {
    case 0:
      return typical[in.ConsumeIntegralInRange<std::size_t>(0, typical.size() - 1)];
    case 1:
      return in.ConsumeFloatingPoint<double>();
    case 2:  // a text, as the page and batch lines may send one
      return in.PickValueInArray({"10k", "1e3", " 5 ", "nan", "inf", "-inf", "", "0x10"});
    case 3:
      return nullptr;
    case 4:
      return in.PickValueInArray({kMax, -kMax, std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<double>::min(), 0.0, -0.0, 1e-300});
    default:
      return in.ConsumeFloatingPointInRange<double>(-1e3, 1e7);
  }
}

void requireFinite(const Json& value) {
  if (value.is_number_float() && !std::isfinite(value.get<double>())) std::abort();
  if (value.is_structured()) {
    for (const auto& member : value) requireFinite(member);
  }
}

// a <= b but for the last digits of two roads to one number.
bool atMost(double a, double b) { return a <= b + 1e-12 * (std::fabs(a) + std::fabs(b)); }

void requireSound(const Json& answer) {
  if (answer["quantities"].is_object()) {
    for (const auto& [name, q] : answer["quantities"].items()) {
      if (!q.is_object() || !q["resolved"].get<bool>()) continue;
      const double lower = q["lower"].get<double>(), upper = q["upper"].get<double>();
      const double nominal = q["nominal"].get<double>();
      if (!atMost(lower, nominal) || !atMost(nominal, upper)) std::abort();
    }
  }
  const Json& t = answer["tolerance"];
  if (!t.is_object()) return;
  const double percent = t["percent"].get<double>();
  if (!(percent > 0 && percent <= 100)) std::abort();
  const Json& limits = t["limits"];
  const double lower = limits["lower"].get<double>(), upper = limits["upper"].get<double>();
  if (!(lower >= 0 && lower <= upper)) std::abort();
  const Json& acceptance = t["acceptance"];
  if (acceptance.is_object()) {
    const double a = acceptance["lower"].get<double>(), b = acceptance["upper"].get<double>();
    if (!(atMost(lower, a) && a <= b && atMost(b, upper))) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const app::Api api;
  static const app::Analysis analysis;
  static const bool quiet = [] {
    calcmod::setPrintSink([](std::string_view) {});
    return true;
  }();
  (void)quiet;

  FuzzedDataProvider in(data, size);
  const Json settings = Json::array({
      pick(in, {"QUORIN", "PELKAR"}),
      pick(in, {"100R", "10R"}),
      numberOf(in, {500, 1e3}),
      numberOf(in, {1e3, 4, 1e5, 1e7, 3e5}),
      numberOf(in, {1, 0.5, 0.01, 10}),
      pick(in, {"slow", "medium", "fast"}),
      pick(in, {"0m", "1m"}),
      pick(in, {"Off", "Voltage", "Current"}),
      pick(in, {"AC", "RDC"}),
      numberOf(in, {23, 35, -10}),
  });
  Json part = Json::object();
  part["value"] = numberOf(in, {100, 1, 4.7, 10});
  part["unit"] = pick(in, {"F", "mF", "\u00b5F", "nF", "pF", "H", "mH", "\u00b5H", "nH", "\u03a9",
                           "k\u03a9", "M\u03a9"});
  if (in.ConsumeBool()) part["circuit"] = pick(in, {"auto", "series", "parallel"});
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
      part["phase"] = numberOf(in, {-89.9, 89.9, 0, -45});
      break;
    case 1:
      part["d"] = numberOf(in, {0.001, 0, 0.1});
      break;
    case 2:
      part["q"] = numberOf(in, {100, 0, 20});
      break;
    default:
      break;
  }
  Json tolerance = nullptr;
  if (in.ConsumeBool()) {
    tolerance = Json{{"percent", numberOf(in, {5, 1, 0.1, 100})}};
    if (in.ConsumeBool()) tolerance["reading"] = numberOf(in, {101, 99, 100});
  }
  const Json args = Json::array({settings, part, tolerance});
  // LCR_FUZZ_SHOW=1 prints each call, to read a failing input's arguments.
  static const bool show = std::getenv("LCR_FUZZ_SHOW") != nullptr;
  if (show) std::fprintf(stderr, "%s\n", args.dump().c_str());

  try {
    const app::Answer answer = app::answer(api, analysis, "component", args);
    if (answer.binary) std::abort();
    if (show) std::fprintf(stderr, "%s\n", answer.bytes.c_str());
    const Json read = Json::parse(answer.bytes);  // throws, and so fails, on bad JSON
    requireFinite(read);
    requireSound(read);
  } catch (const app::CallError& e) {
    if (e.kind() != app::ErrorKind::arguments) std::abort();
    if (std::string_view(e.what()).rfind("component: ", 0) != 0) std::abort();
  }
  return 0;
}
