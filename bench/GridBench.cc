// SPDX-License-Identifier: MIT
// Cells per second of a 200 × 200 map of |Z| against frequency over the whole tables, on one
// thread and on several, and of its binary form.
#include <benchmark/benchmark.h>

#include "app/Analysis.h"

namespace {

app::GridRequest map200(unsigned threads) {
  app::GridRequest request;
  request.settings = {"QUORIN", "100R", 1000, 1000, 1, "medium", "0m", "Off", "AC", 23};
  request.x = {app::Quantity::frequency, 1, 2e7, 200, true};
  request.y = {app::Quantity::impedance, 1e-3, 2e8, 200, true};
  request.figures = {app::Field::imp_acc, app::Field::abs_acc, app::Field::abs_pha,
                     app::Field::upper,   app::Field::lower,   app::Field::pha_acc,
                     app::Field::abs_d};
  request.threads = threads;
  return request;
}

void BM_Grid200(benchmark::State& state) {
  const app::Analysis analysis;
  const app::GridRequest request = map200(static_cast<unsigned>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(analysis.grid(request));
  state.SetItemsProcessed(state.iterations() * 200 * 200);
  state.counters["cells/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * 200 * 200, benchmark::Counter::kIsRate);
}
// Real time: the work runs on other threads than the timed one.
BENCHMARK(BM_Grid200)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Grid200Encoded(benchmark::State& state) {
  const app::Analysis analysis;
  const app::GridRequest request = map200(8);
  for (auto _ : state) benchmark::DoNotOptimize(app::encodeGrid(analysis.grid(request)));
  state.SetItemsProcessed(state.iterations() * 200 * 200);
}
BENCHMARK(BM_Grid200Encoded)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_EncodeGrid200(benchmark::State& state) {
  const app::Grid grid = app::Analysis().grid(map200(8));
  for (auto _ : state) benchmark::DoNotOptimize(app::encodeGrid(grid));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(grid.values.size() * 4));
}
BENCHMARK(BM_EncodeGrid200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
