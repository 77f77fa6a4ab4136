// SPDX-License-Identifier: MIT
// The quick reader of calculation lines against the general road: whenever it takes a line, the
// batch answer is byte for byte the one the JSON surface gives for the line read as JSON. Any
// line gets exactly one answer line.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "JsonLines.h"
#include "JsonText.h"
#include "app/JsonSurface.h"
#include "app/JsonWriter.h"
#include "app/Operations.h"
#include "calcmod/Diagnostics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    calcmod::setPrintSink([](std::string_view) {});
    return true;
  }();
  (void)quiet;
  static const app::Api api;

  const std::string_view line(reinterpret_cast<const char*>(data), size);
  if (line.find('\n') != std::string_view::npos) return 0;  // the reader splits lines before
  std::string answer;
  cli::answerJsonLine(api, cli::Record{line, 1, false}, 1 << 20, answer);
  if (answer.empty() || answer.back() != '\n' || answer.find('\n') != answer.size() - 1) {
    std::abort();
  }
  cli::CalculationRequest quick{};
  if (!cli::readCalculationRequest(line, quick)) return 0;
  app::Json request;
  std::string error;
  if (!cli::readJson(line, request, error)) std::abort();  // the quick road took no JSON
  std::string expected = R"({"result":)";
  app::writeJson(app::call(api, app::Analysis{}, "calculation", request["args"]), expected);
  expected += "}\n";
  if (answer != expected) {
    std::fprintf(stderr, "quick road:   %s\ngeneral road: %s", answer.c_str(), expected.c_str());
    std::abort();
  }
  return 0;
}
