// SPDX-License-Identifier: MIT
// The batch tool's readers of a request line: the quick reader of calculation lines, and the
// general reader (simdjson's on-demand parser into JSON values) that every other line takes.
#include <benchmark/benchmark.h>

#include <string>

#include "JsonText.h"
#include "app/JsonSurface.h"

namespace {

constexpr const char* kCalculation =
    R"({"op":"calculation","args":["QUORIN","100R",3711,1000,0.7,"medium","1m","Voltage","AC",28]})";
constexpr const char* kOther = R"({"op":"calc_back_cap","args":[1000,158.0,160.3,"uF",0.1]})";

void QuickCalculationLine(benchmark::State& state) {
  cli::CalculationRequest r{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(cli::readCalculationRequest(kCalculation, r));
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(QuickCalculationLine);

void GeneralCalculationLine(benchmark::State& state) {
  std::string error;
  for (auto _ : state) {
    app::Json request;
    benchmark::DoNotOptimize(cli::readJson(kCalculation, request, error));
  }
}
BENCHMARK(GeneralCalculationLine);

void GeneralOtherLine(benchmark::State& state) {
  std::string error;
  for (auto _ : state) {
    app::Json request;
    benchmark::DoNotOptimize(cli::readJson(kOther, request, error));
  }
}
BENCHMARK(GeneralOtherLine);

// For comparison: the general JSON library's own parser.
void LibraryParserOtherLine(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(app::Json::parse(kOther));
}
BENCHMARK(LibraryParserOtherLine);

}  // namespace

BENCHMARK_MAIN();
