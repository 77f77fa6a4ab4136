// SPDX-License-Identifier: MIT
// Throughput of `calculation` on a fixed mix of settings: both modes, sources and models, with
// points that fail on the way.
#include <benchmark/benchmark.h>
#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <string_view>
#include <vector>

#include "app/Api.h"
#include "calcmod/Diagnostics.h"

namespace {

// Texts as views, as the JSON surface hands them on.
struct Point {
  std::string_view device;
  std::string_view src_imp;
  double imp, freq, level;
  std::string_view speed;
  std::string_view cable;
  std::string_view bias;
  std::string_view mode;
  double temperature;
};

const std::vector<Point>& mix() {
  static const std::vector<Point> points = {
      {"QUORIN", "100R", 500, 10000, 0.5, "medium", "1m", "Voltage", "AC", 35},
      {"QUORIN", "100R", 1000, 1000, 1, "slow", "0m", "Off", "AC", 23},  // limits on a half
      {"PELKAR", "100R", 2.8e7, 2000, 2, "fast", "0m", "Current", "AC", 18},
      {"QUORIN", "100R", 5e7, 5e4, 1, "slow", "0m", "Off", "AC", 23},  // no-guarantee row
      {"QUORIN", "100R", 100, 1e6, 1, "slow", "0m", "Off", "AC", 23},  // frequency factor
      {"PELKAR", "10R", 0.01, 1000, 1, "slow", "0m", "Off", "AC", 23},
      {"QUORIN", "10R", 50, 250000, 0.3, "medium", "1m", "Off", "AC", 25},
      {"QUORIN", "100R", 1000, 0, 1, "slow", "0m", "Off", "RDC", 23},
      {"PELKAR", "10R", 0.5, 0, 5, "fast", "1m", "Voltage", "RDC", 31},
      {"PELKAR", "100R", 500, 500000, 1, "slow", "0m", "Off", "AC", 23},  // fails: above 300 kHz
      {"QUORIN", "100R", 500, 10000, 12, "slow", "0m", "Off", "AC", 23},  // fails: level
      {"QUORIN", "100R", 1e9, 0, 1, "slow", "0m", "Off", "RDC", 23},      // fails: above 100 MΩ
  };
  return points;
}

void discardLine(std::string_view) {}

void run(benchmark::State& state, const std::vector<Point>& points,
         spdlog::level::level_enum level) {
  auto logger =
      std::make_shared<spdlog::logger>("bench", std::make_shared<spdlog::sinks::null_sink_mt>());
  logger->set_level(level);
  const auto previousLogger = spdlog::default_logger();
  spdlog::set_default_logger(logger);
  const auto previousSink = calcmod::setPrintSink(&discardLine);

  const app::Api api;
  std::size_t i = 0;
  for (auto _ : state) {
    const Point& p = points[i];
    i = (i + 1 == points.size()) ? 0 : i + 1;
    benchmark::DoNotOptimize(api.calculation(p.device, p.src_imp, p.imp, p.freq, p.level, p.speed,
                                             p.cable, p.bias, p.mode, p.temperature));
  }
  state.SetItemsProcessed(state.iterations());

  calcmod::setPrintSink(previousSink);
  spdlog::set_default_logger(previousLogger);
}

void BM_CalculationDebugHidden(benchmark::State& state) { run(state, mix(), spdlog::level::info); }
BENCHMARK(BM_CalculationDebugHidden);

void BM_CalculationDebugToNullSink(benchmark::State& state) {
  run(state, mix(), spdlog::level::debug);
}
BENCHMARK(BM_CalculationDebugToNullSink);

// One point over and over: the branches always go the same way, which shows what the mix
// loses to mispredicted branches.
void BM_CalculationOnePoint(benchmark::State& state) {
  run(state, {mix().front()}, spdlog::level::info);
}
BENCHMARK(BM_CalculationOnePoint);

}  // namespace

BENCHMARK_MAIN();
