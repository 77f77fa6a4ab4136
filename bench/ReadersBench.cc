// SPDX-License-Identifier: MIT
// The readers of measured files alone: points per second of a CSV sweep and a Touchstone file;
// then annotate as the tool runs it (read, answer, write CSV or JSON lines) and a lot of 10 000
// parts judged.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "app/Annotation.h"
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

// Read, answer and write each point as `lcr-accuracy-cli annotate` does, the text emptied every
// 64 KiB as the tool flushes it.
void annotate(benchmark::State& state, std::optional<app::PartKind> part, bool json = false) {
  static const std::string text = csvSweep();
  const app::Analysis analysis;
  const app::SweepAnnotator annotator(analysis, {app::Settings{}, part, app::Circuit::automatic});
  std::string out;
  for (auto _ : state) {
    std::istringstream in(text);
    auto reader = readers::openSweep(in, "sweep.csv");
    readers::SweepPoint p;
    app::AnnotatedPoint a;
    while (reader->next(p)) {
      annotator.annotate(p, a);
      if (json) {
        app::writeSweepJson(a, annotator.derived(), out);
        out += '\n';
      } else {
        app::writeSweepCsv(a, annotator.derived(), out);
      }
      if (out.size() >= 1 << 16) out.clear();
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_Annotate(benchmark::State& state) { annotate(state, std::nullopt); }
BENCHMARK(BM_Annotate)->Unit(benchmark::kMillisecond);

void BM_AnnotateInductor(benchmark::State& state) { annotate(state, app::PartKind::inductor); }
BENCHMARK(BM_AnnotateInductor)->Unit(benchmark::kMillisecond);

void BM_AnnotateInductorJson(benchmark::State& state) {
  annotate(state, app::PartKind::inductor, true);
}
BENCHMARK(BM_AnnotateInductorJson)->Unit(benchmark::kMillisecond);

// The JSON rows alone, of points annotated beforehand: the writer's share of the above.
void BM_WriteSweepJson(benchmark::State& state) {
  static const std::vector<app::AnnotatedPoint> points = [] {
    const std::string text = csvSweep();
    const app::Analysis analysis;
    const app::SweepAnnotator annotator(
        analysis, {app::Settings{}, app::PartKind::inductor, app::Circuit::automatic});
    std::istringstream in(text);
    auto reader = readers::openSweep(in, "sweep.csv");
    readers::SweepPoint p;
    std::vector<app::AnnotatedPoint> all;
    while (all.size() < 10000 && reader->next(p)) annotator.annotate(p, all.emplace_back());
    return all;
  }();
  const auto derived = app::derivedQuantities(app::PartKind::inductor);
  std::string out;
  for (auto _ : state) {
    for (const app::AnnotatedPoint& a : points) {
      app::writeSweepJson(a, derived, out);
      out += '\n';
      if (out.size() >= 1 << 16) out.clear();
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(points.size()));
}
BENCHMARK(BM_WriteSweepJson)->Unit(benchmark::kMillisecond);

// The JSON rows alone, of parts judged beforehand (half of them with reasons).
void BM_WriteLotJson(benchmark::State& state) {
  static const std::vector<app::JudgedPart> parts = [] {
    std::string text = "Part,Nominal,Tolerance (%),Reading,D\n";
    for (int i = 0; i < 10000; ++i) {
      text += "C" + std::to_string(i) + ",100nF," + (i % 2 == 0 ? "1," : "0.05,") +
              std::to_string(100 + 2 * std::sin(i * 1.7)) + "nF,0.001\n";
    }
    app::Settings settings;
    settings.freq = 1000;
    const app::Analysis analysis;
    const app::LotJudge judge(
        analysis, {settings, app::Circuit::automatic, calcmod::DecisionRule::guard_banded, 1});
    std::istringstream in(text);
    readers::LotReader lot(in, "reel.csv");
    readers::LotPart p;
    std::vector<app::JudgedPart> all;
    while (lot.next(p)) judge.judge(p, all.emplace_back());
    return all;
  }();
  std::string out;
  for (auto _ : state) {
    for (const app::JudgedPart& j : parts) {
      app::writeLotJson(j, true, out);
      out += '\n';
      if (out.size() >= 1 << 16) out.clear();
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(parts.size()));
}
BENCHMARK(BM_WriteLotJson)->Unit(benchmark::kMillisecond);

// A reel of 10 000 capacitors at 1 kHz judged against 100 nF ± 1 %, as `lot` does.
void lot(benchmark::State& state, bool json) {
  constexpr int kParts = 10000;
  static const std::string text = [] {
    std::string t = "Part,Nominal,Tolerance (%),Reading,D\n";
    for (int i = 0; i < kParts; ++i) {
      t += "C" + std::to_string(i) + ",100nF,1," + std::to_string(100 + 2 * std::sin(i * 1.7)) +
           "nF,0.001\n";
    }
    return t;
  }();
  app::Settings settings;
  settings.freq = 1000;
  const app::Analysis analysis;
  const app::LotJudge judge(analysis, {settings, app::Circuit::automatic, std::nullopt, 1});
  std::string out;
  for (auto _ : state) {
    std::istringstream in(text);
    readers::LotReader lot(in, "reel.csv");
    readers::LotPart p;
    app::JudgedPart j;
    while (lot.next(p)) {
      judge.judge(p, j);
      if (json) {
        app::writeLotJson(j, false, out);
        out += '\n';
      } else {
        app::writeLotCsv(j, false, out);
      }
      if (out.size() >= 1 << 16) out.clear();
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kParts);
}
void BM_Lot(benchmark::State& state) { lot(state, false); }
BENCHMARK(BM_Lot)->Unit(benchmark::kMillisecond);

void BM_LotJson(benchmark::State& state) { lot(state, true); }
BENCHMARK(BM_LotJson)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
