// SPDX-License-Identifier: MIT
// The service's JSON surface as the bridges call it: an operation name, a newline, then the
// arguments as JSON text. Whatever arrives, a call answers a JSON value with finite numbers only
// or fails with app::CallError; any other exception, a crash or a sanitizer report is a fault.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/JsonSurface.h"
#include "calcmod/Diagnostics.h"

namespace {

void requireFinite(const app::Json& value) {
  if (value.is_number_float() && !std::isfinite(value.get<double>())) std::abort();
  if (value.is_structured()) {
    for (const auto& member : value) requireFinite(member);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const app::Api api;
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
  if (args.is_discarded()) return 0;
  try {
    const app::Json answer = app::callOperation(api, op, args);
    requireFinite(answer);
    (void)answer.dump();
  } catch (const app::CallError&) {
    // A refusal is an answer.
  }
  return 0;
}
