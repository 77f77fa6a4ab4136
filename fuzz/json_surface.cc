// SPDX-License-Identifier: MIT
// The service's JSON surface as the bridges call it (app::answer): an operation name, a newline,
// then the arguments as JSON text. Whatever arrives, a call answers JSON text that reads back
// (finite numbers only), or a grid whose size matches its header, or fails with app::CallError;
// any other exception, a crash or a sanitizer report is a fault.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "app/Analysis.h"
#include "app/JsonSurface.h"
#include "calcmod/Diagnostics.h"

namespace {

void requireFinite(const app::Json& value) {
  if (value.is_number_float() && !std::isfinite(value.get<double>())) std::abort();
  if (value.is_structured()) {
    for (const auto& member : value) requireFinite(member);
  }
}

std::uint32_t word(const std::string& bytes, std::size_t offset) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data() + offset, sizeof value);  // little-endian, as the host
  return value;
}

// Header, axes, float32 figures, one status byte per cell, then from the next multiple of 8
// the borders, 48 bytes each.
void requireWholeGrid(const std::string& bytes) {
  if (bytes.size() < 24 || bytes.compare(0, 4, "LCRG") != 0 || word(bytes, 4) != 2) std::abort();
  const std::size_t nx = word(bytes, 8), ny = word(bytes, 12), nfig = word(bytes, 16);
  const std::size_t borders = word(bytes, 20);
  const std::size_t cells = ny == 0 ? nx : nx * ny;
  const std::size_t end = 24 + 8 * (nx + ny) + 4 * nfig * cells + cells;
  if (bytes.size() != (end + 7) / 8 * 8 + 48 * borders) std::abort();
}

// A grid of many cells costs a second; the limits are the grid tests' business.
bool largeGrid(std::string_view op, const app::Json& args) {
  if (op != "grid" || !args.is_array() || args.size() < 3) return false;
  double cells = 1;
  for (std::size_t axis : {1, 2}) {
    const app::Json& a = args[axis];
    if (a.is_object() && a.contains("count") && a["count"].is_number()) {
      cells *= std::fabs(a["count"].get<double>());
    }
  }
  return cells > 2500;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const app::Api api;
  static const app::Analysis analysis;
  static const bool quiet = [] {
    // The model's printed lines would flood the fuzzer's output.
    calcmod::setPrintSink([](std::string_view) {});
    return true;
  }();
  (void)quiet;

  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t newline = input.find('\n');
  if (newline == std::string_view::npos) return 0;
  const std::string_view op = input.substr(0, newline);
  const app::Json args = app::Json::parse(input.substr(newline + 1), nullptr,
                                          /*allow_exceptions=*/false);
  if (args.is_discarded() || largeGrid(op, args)) return 0;
  try {
    const app::Answer answer = app::answer(api, analysis, op, args);
    if (answer.binary) {
      requireWholeGrid(answer.bytes);
    } else {
      requireFinite(app::Json::parse(answer.bytes));  // throws, and so fails, on bad JSON
    }
  } catch (const app::CallError&) {
    // A refusal is an answer.
  }
  return 0;
}
