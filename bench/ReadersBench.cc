// SPDX-License-Identifier: MIT
// The readers of measured files alone: points per second of a CSV sweep and a Touchstone file.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>

#include "readers/Readers.h"

namespace {

// Generates two synthetic sweeps in memory and times reading them back through readers::openSweep,
// with no disk access involved. Both generators write kPoints data lines, and read() relies on
// that number for its rate instead of counting points.
constexpr int kPoints = 100000;

std::string csvSweep() {
  std::string text = "Frequency (Hz),|Z| (ohm),theta (deg)\n";
  for (int i = 0; i < kPoints; ++i) {
    // Runs 5.5 decades up from 20 Hz, then starts again every 5000 points, 20 times in all; i =
    // 2500 gives 20 · 10^2.75, about 11.2 kHz.
    const double f = 20 * std::pow(10.0, (i % 5000) / 5000.0 * 5.5);
    const double x = 2 * std::numbers::pi * f * 1e-6;
    text += std::to_string(f) + ',' + std::to_string(std::hypot(0.5, x)) + ',' +
            std::to_string(std::atan2(x, 0.5) * 180 / std::numbers::pi) + '\n';
  }
  return text;
}

std::string touchstone() {
  std::string text = "! generated\n# Hz S RI R 50\n";
  for (int i = 0; i < kPoints; ++i) {
    // The reflection keeps magnitude 0.5 while its angle turns, so it never reaches 1, where the
    // impedance would be infinite.
    text += std::to_string(1000 + i) + ' ' + std::to_string(0.5 * std::cos(i * 1e-3)) + ' ' +
            std::to_string(0.5 * std::sin(i * 1e-3)) + '\n';
  }
  return text;
}

void read(benchmark::State& state, const std::string& text, const char* name) {
  for (auto _ : state) {
    std::istringstream in(text);
    auto reader = readers::openSweep(in, name);
    readers::SweepPoint p;
    double sum = 0;
    while (reader->next(p)) sum += p.impedance;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_CsvSweep(benchmark::State& state) {
  static const std::string text = csvSweep();
  read(state, text, "sweep.csv");
}
BENCHMARK(BM_CsvSweep)->Unit(benchmark::kMillisecond);

void BM_Touchstone(benchmark::State& state) {
  static const std::string text = touchstone();
  read(state, text, "sweep.s1p");
}
BENCHMARK(BM_Touchstone)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
