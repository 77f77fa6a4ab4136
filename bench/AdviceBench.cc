// SPDX-License-Identifier: MIT
// The advisor's full search: a 10 µH inductor within 0.5 % over 1 kHz to 1 MHz (31 frequencies,
// both sources, every speed and the 1-2-5 levels of each point's span), and 100 nF whose ESR is
// to be resolved at one frequency; and the band with "U of Ls at most 0.5 %", a budget a setting.
#include <benchmark/benchmark.h>

#include "app/Advice.h"

namespace {

app::AdviceRequest band() {
  app::AdviceRequest request;
  request.part.value = 10;
  request.part.unit = "\u00b5H";
  request.target = {app::AdviceTarget::Kind::accuracy, 0.5};
  request.frequency = {app::FrequencyChoice::Kind::band, 1e3, 1e6, 31};
  return request;
}

app::AdviceRequest esr() {
  app::AdviceRequest request;
  request.part.value = 100;
  request.part.unit = "nF";
  request.part.d = 0.001;
  request.target.kind = app::AdviceTarget::Kind::resolvable;
  return request;
}

void BM_AdviseBand(benchmark::State& state) {
  const app::Analysis analysis;
  const app::AdviceRequest request = band();
  std::size_t searched = 0;
  for (auto _ : state) {
    const app::Advice advice = analysis.advise(request);
    searched = advice.searched;
    benchmark::DoNotOptimize(advice.proposals.data());
  }
  state.counters["settings"] = static_cast<double>(searched);
}
BENCHMARK(BM_AdviseBand)->Unit(benchmark::kMillisecond);

void BM_AdviseBandUncertainty(benchmark::State& state) {
  const app::Analysis analysis;
  app::AdviceRequest request = band();
  request.target.kind = app::AdviceTarget::Kind::uncertainty;
  for (auto _ : state) {
    const app::Advice advice = analysis.advise(request);
    benchmark::DoNotOptimize(advice.proposals.data());
  }
}
BENCHMARK(BM_AdviseBandUncertainty)->Unit(benchmark::kMillisecond);

void BM_AdviseEsrAtOneFrequency(benchmark::State& state) {
  const app::Analysis analysis;
  const app::AdviceRequest request = esr();
  for (auto _ : state) {
    const app::Advice advice = analysis.advise(request);
    benchmark::DoNotOptimize(advice.proposals.data());
  }
}
BENCHMARK(BM_AdviseEsrAtOneFrequency)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
