// SPDX-License-Identifier: MIT
// A full budget of the worked example's point with linear propagation (five user rows, a
// decision with its prior and the guard band for a chosen false-accept risk), and a Monte Carlo
// run of 10^6 trials of a capacitor's Cp on one thread.
#include <benchmark/benchmark.h>

#include "app/Budget.h"

namespace {

// Times app::Analysis::budget on requests built before the timed loop, so preparing a request adds
// nothing to the figures. The cases share one starting request, a 500 Ω point with five rows and a
// decision, and the variants edit their own copy: they drop the decision, switch to Monte Carlo or
// swap in a capacitor. A change to the shared request can therefore shift several results at once.
app::BudgetRowInput row(app::RowKind kind, const char* name) {
  app::BudgetRowInput r;
  r.kind = kind;
  r.name = name;
  return r;
}

app::BudgetRequest workedExample() {
  app::BudgetRequest request;
  request.settings = {"QUORIN", "100R", 500, 10000, 0.5, "medium", "1m", "Voltage", "AC", 35};
  request.part.value = 500;
  request.part.unit = "\u03a9";
  app::BudgetRowInput readings = row(app::RowKind::readings, "repeatability");
  readings.readings = {500.1, 499.8, 500.3, 500.0, 499.9};
  app::BudgetRowInput resolution = row(app::RowKind::resolution, "resolution");
  resolution.value = 0.01;
  app::BudgetRowInput compensation = row(app::RowKind::compensation, "open/short");
  compensation.short_impedance = 0.005;
  compensation.open_admittance = 1e-9;
  app::BudgetRowInput temperature = row(app::RowKind::temperature, "temperature");
  temperature.coefficient = 50;
  temperature.delta_t = 2;
  app::BudgetRowInput reference = row(app::RowKind::free, "reference");
  reference.value = 0.02;
  reference.divisor = 2;
  reference.dof = 10;
  // The readings row must stay first, because BM_BudgetMonteCarlo keeps only element 0 and
  // overwrites its readings.
  request.rows = {readings, resolution, compensation, temperature, reference};
  app::BudgetDecisionInput decision;
  // The limits lie 1 % either side of the 500 Ω value (500 ± 5), so they fit no other part; the
  // capacitor case drops the decision.
  decision.limits = {495, 505};
  decision.rule = calcmod::DecisionRule::guard_banded;
  decision.in_tolerance = 0.9545;
  decision.pfa_target = 0.01;
  request.decision = decision;
  request.monte_carlo = false;
  return request;
}

void BM_BudgetLinear(benchmark::State& state) {
  const app::Analysis analysis;
  const app::BudgetRequest request = workedExample();
  for (auto _ : state) benchmark::DoNotOptimize(analysis.budget(request));
}
BENCHMARK(BM_BudgetLinear)->Unit(benchmark::kMicrosecond);

// Without the decision: the budget's own share.
void BM_BudgetLinearRowsOnly(benchmark::State& state) {
  const app::Analysis analysis;
  app::BudgetRequest request = workedExample();
  request.decision.reset();
  for (auto _ : state) benchmark::DoNotOptimize(analysis.budget(request));
}
BENCHMARK(BM_BudgetLinearRowsOnly)->Unit(benchmark::kMicrosecond);

void BM_BudgetMonteCarlo(benchmark::State& state) {
  const app::Analysis analysis;
  app::BudgetRequest request = workedExample();
  request.settings.freq = 1000;
  request.part.value = 104.9;
  request.part.unit = "nF";
  request.part.d = 0.001;
  request.rows.resize(1);
  // These are in farads although the part value is in nF: 104.9 there corresponds to 104.9e-9
  // here.
  request.rows[0].readings = {104.7e-9, 105.1e-9, 104.9e-9, 104.6e-9, 105.2e-9};
  request.decision.reset();
  request.monte_carlo = true;
  request.trials = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(analysis.budget(request));
  // Counts trials rather than budgets, so the reported rate is trials per second: 3 iterations of
  // 1'000'000 give 3'000'000 items.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BudgetMonteCarlo)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// The same point settling by itself (the page's call).
void BM_BudgetMonteCarloAdaptive(benchmark::State& state) {
  const app::Analysis analysis;
  app::BudgetRequest request = workedExample();
  request.decision.reset();
  // Leaves trials at its default instead of fixing a number, and keeps all five rows at 500 Ω, so
  // this time is not comparable with the one-row capacitor run.
  request.monte_carlo = true;
  for (auto _ : state) benchmark::DoNotOptimize(analysis.budget(request));
}
BENCHMARK(BM_BudgetMonteCarloAdaptive)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
