// SPDX-License-Identifier: MIT
// Throughput of `calculation`: a fixed mix of settings (both modes, sources and models, with
// points that fail on the way), and a shuffled realistic mix of 20 000 points of which a quarter
// carry their numbers as texts and about one in ten lies outside the specified range.
//
// `calculation_bench --calls MIX N` makes N calls on mix `fixed` or `shuffled` and nothing else,
// for counting instructions (bench/calculation-instructions runs it under callgrind);
// `calculation_bench --points MIX` prints the mix's points as JSON.
#include <benchmark/benchmark.h>
#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "PointMix.h"
#include "app/Api.h"
#include "calcmod/Diagnostics.h"

namespace {

using testing_support::MixPoint;
using testing_support::NumberArg;

MixPoint point(std::string_view device, std::string_view src_imp, double imp, double freq,
               double level, std::string_view speed, std::string_view cable, std::string_view bias,
               std::string_view mode, double temperature) {
  const auto number = [](double x) {
    NumberArg a;
    a.number = x;
    return a;
  };
  return {std::string(device), std::string(src_imp), number(imp),        number(freq),
          number(level),       std::string(speed),   std::string(cable), std::string(bias),
          std::string(mode),   number(temperature)};
}

const std::vector<MixPoint>& fixedMix() {
  static const std::vector<MixPoint> points = {
      point("QUORIN", "100R", 500, 10000, 0.5, "medium", "1m", "Voltage", "AC", 35),
      point("QUORIN", "100R", 1000, 1000, 1, "slow", "0m", "Off", "AC", 23),  // limits on a half
      point("PELKAR", "100R", 2.8e7, 2000, 2, "fast", "0m", "Current", "AC", 18),
      point("QUORIN", "100R", 5e7, 5e4, 1, "slow", "0m", "Off", "AC", 23),  // no-guarantee row
      point("QUORIN", "100R", 100, 1e6, 1, "slow", "0m", "Off", "AC", 23),  // frequency factor
      point("PELKAR", "10R", 0.01, 1000, 1, "slow", "0m", "Off", "AC", 23),
      point("QUORIN", "10R", 50, 250000, 0.3, "medium", "1m", "Off", "AC", 25),
      point("QUORIN", "100R", 1000, 0, 1, "slow", "0m", "Off", "RDC", 23),
      point("PELKAR", "10R", 0.5, 0, 5, "fast", "1m", "Voltage", "RDC", 31),
      point("PELKAR", "100R", 500, 500000, 1, "slow", "0m", "Off", "AC", 23),  // fails: 300 kHz
      point("QUORIN", "100R", 500, 10000, 12, "slow", "0m", "Off", "AC", 23),  // fails: level
      point("QUORIN", "100R", 1e9, 0, 1, "slow", "0m", "Off", "RDC", 23),      // fails: 100 MΩ
  };
  return points;
}

constexpr std::size_t kShuffledPoints = 20000;
constexpr std::uint64_t kShuffledSeed = 14;

const std::vector<MixPoint>& shuffledMix() {
  static const std::vector<MixPoint> points =
      testing_support::realisticMix(kShuffledPoints, kShuffledSeed);
  return points;
}

// The texts as views and the numbers as Numeric, as the JSON surface hands them on, so that the
// loop measures the call alone.
struct Call {
  std::string_view device, src_imp;
  app::Numeric imp, freq, level;
  std::string_view speed, cable, bias, mode;
  app::Numeric temperature;
};

std::vector<Call> calls(const std::vector<MixPoint>& points) {
  std::vector<Call> out;
  out.reserve(points.size());
  for (const MixPoint& p : points) {
    out.push_back({p.device, p.src_imp, p.imp.numeric(), p.freq.numeric(), p.level.numeric(),
                   p.speed, p.cable, p.bias, p.mode, p.temperature.numeric()});
  }
  return out;
}

void discardLine(std::string_view) {}

// The model's lines go nowhere while alive; `level` says whether debug lines are formatted.
class Silence {
 public:
  explicit Silence(spdlog::level::level_enum level)
      : previousLogger_(spdlog::default_logger()),
        previousSink_(calcmod::setPrintSink(&discardLine)) {
    auto logger =
        std::make_shared<spdlog::logger>("bench", std::make_shared<spdlog::sinks::null_sink_mt>());
    logger->set_level(level);
    spdlog::set_default_logger(logger);
  }
  ~Silence() {
    calcmod::setPrintSink(previousSink_);
    spdlog::set_default_logger(previousLogger_);
  }
  Silence(const Silence&) = delete;
  Silence& operator=(const Silence&) = delete;

 private:
  std::shared_ptr<spdlog::logger> previousLogger_;
  calcmod::PrintSink previousSink_;
};

app::CalculationResult calculate(const app::Api& api, const Call& c) {
  return api.calculation(c.device, c.src_imp, c.imp, c.freq, c.level, c.speed, c.cable, c.bias,
                         c.mode, c.temperature);
}

void run(benchmark::State& state, const std::vector<MixPoint>& points,
         spdlog::level::level_enum level) {
  const std::vector<Call> mix = calls(points);
  const Silence silence(level);
  const app::Api api;
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(calculate(api, mix[i]));
    i = (i + 1 == mix.size()) ? 0 : i + 1;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_CalculationDebugHidden(benchmark::State& state) {
  run(state, fixedMix(), spdlog::level::info);
}
BENCHMARK(BM_CalculationDebugHidden);

// Branches that go another way at every call, and numbers as texts.
void BM_CalculationShuffledMix(benchmark::State& state) {
  run(state, shuffledMix(), spdlog::level::info);
}
BENCHMARK(BM_CalculationShuffledMix);

void BM_CalculationDebugToNullSink(benchmark::State& state) {
  run(state, fixedMix(), spdlog::level::debug);
}
BENCHMARK(BM_CalculationDebugToNullSink);

// One point over and over: the branches always go the same way, which shows what the mix
// loses to mispredicted branches.
void BM_CalculationOnePoint(benchmark::State& state) {
  run(state, {fixedMix().front()}, spdlog::level::info);
}
BENCHMARK(BM_CalculationOnePoint);

// Kept out of line so that callgrind can count what it runs and nothing else.
[[gnu::noinline]] void measuredCalls(const app::Api& api, const std::vector<Call>& mix,
                                     std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    benchmark::DoNotOptimize(calculate(api, mix[i % mix.size()]));
  }
}

int callsOnly(std::string_view name, const char* count) {
  const std::vector<MixPoint>* points = name == "fixed"      ? &fixedMix()
                                        : name == "shuffled" ? &shuffledMix()
                                                             : nullptr;
  if (points == nullptr) return 2;
  const std::vector<Call> mix = calls(*points);
  const Silence silence(spdlog::level::info);
  measuredCalls(app::Api{}, mix, std::strtoull(count, nullptr, 10));
  return 0;
}

// The mix's points, one JSON array of the ten settings a line (numbers to 17 digits, texts as
// texts), for a reference of the rules in another language (bench/python/calculation-reference).
int printPoints(std::string_view name) {
  const std::vector<MixPoint>* points = name == "fixed"      ? &fixedMix()
                                        : name == "shuffled" ? &shuffledMix()
                                                             : nullptr;
  if (points == nullptr) return 2;
  const auto number = [](const NumberArg& a) {
    return a.kind == NumberArg::Kind::text ? "\"" + a.text + "\""
                                           : testing_support::printed("%.17g", a.number);
  };
  for (const MixPoint& p : *points) {
    std::printf("[\"%s\",\"%s\",%s,%s,%s,\"%s\",\"%s\",\"%s\",\"%s\",%s]\n", p.device.c_str(),
                p.src_imp.c_str(), number(p.imp).c_str(), number(p.freq).c_str(),
                number(p.level).c_str(), p.speed.c_str(), p.cable.c_str(), p.bias.c_str(),
                p.mode.c_str(), number(p.temperature).c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--calls") == 0) return callsOnly(argv[2], argv[3]);
  if (argc == 3 && std::strcmp(argv[1], "--points") == 0) return printPoints(argv[2]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
