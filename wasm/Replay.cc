// SPDX-License-Identifier: MIT
// The native side of the WebAssembly core's exactness test (exactness.mjs):
//   lcr-core-replay requests COUNT SEED   prints seeded calls, one "op<TAB>arguments" a line
//   lcr-core-replay                       answers such lines from standard input through the
//                                         core, natively, each as its lines and "=> status ..."
//   lcr-core-replay time SECONDS          answers such lines over and over for about SECONDS,
//                                         without lines, and prints the calls per second
//   lcr-core-replay calculate SECONDS     Api::calculation on the exactness test's mix, without
//                                         JSON, for about SECONDS: calculations per second
// Built for WebAssembly too (Node.js), for bench/wasm-speed.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Core.h"
#include "PointMix.h"
#include "app/JsonWriter.h"
#include "calcmod/Diagnostics.h"

namespace {

using testing_support::MixPoint;
using testing_support::NumberArg;

app::Json argument(const NumberArg& a) {
  switch (a.kind) {
    case NumberArg::Kind::number:
      return a.number;  // not finite: null, as the page's JSON.stringify sends it
    case NumberArg::Kind::text:
      return a.text;
    case NumberArg::Kind::invalid:
      break;
  }
  return app::Json::array();
}

app::Json settings(const MixPoint& p) {
  return app::Json::array({p.device, p.src_imp, argument(p.imp), argument(p.freq),
                           argument(p.level), p.speed, p.cable, p.bias, p.mode,
                           argument(p.temperature)});
}

void request(std::string_view op, const app::Json& args) {
  std::cout << op << '\t' << app::jsonText(args) << '\n';
}

// Every operation on seeded points: the two mixes through calculation and assessment, the
// component operations on numbers near theirs, a grid and the analyses on a few of them, and
// calls that fail (unknown operation, wrong arguments, a body that is no JSON).
void requests(std::size_t count, std::uint64_t seed) {
  testing_support::Rng rng(seed);
  std::vector<MixPoint> points = testing_support::edgeMix(count, seed);
  const std::vector<MixPoint> realistic = testing_support::realisticMix(count / 4, seed);
  points.insert(points.end(), realistic.begin(), realistic.end());
  static constexpr const char* kCapacitance[] = {"mF", "\u00b5F", "nF", "pF", "F", ""};
  static constexpr const char* kInductance[] = {"\u00b5H", "mH", "H", "nH", "x"};
  std::size_t i = 0;
  for (const MixPoint& p : points) {
    const app::Json args = settings(p);
    request("calculation", args);
    const double f = rng.logUniform(1, 1e7), z = rng.logUniform(1e-3, 1e9);
    const double pha = rng.chance(0.1) ? 0 : rng.logUniform(1e-4, 10);
    if (i % 4 == 0) request("assessment", args);
    if (i % 8 == 1) {
      request("calc_imp_cap", {f, rng.logUniform(1e-15, 1), rng.pick(kCapacitance)});
      request("calc_imp_ind", {f, rng.logUniform(1e-9, 100), rng.pick(kInductance)});
      request("calc_back_cap", {f, z, z * 1.01, rng.pick(kCapacitance), pha});
      request("calc_back_ind", {f, z * 0.99, z, rng.pick(kInductance), pha});
    }
    if (i % 200 == 2) {
      request(
          "grid",
          {args,
           {{"quantity", "frequency"}, {"from", 20}, {"to", 1e7}, {"count", 40}, {"scale", "log"}},
           {{"quantity", "impedance"},
            {"from", 1e-3},
            {"to", 1e8},
            {"count", 30},
            {"scale", "log"}},
           {"imp_acc", "abs_acc", "abs_d"}});
      // The map's table: the decades as given points.
      request("grid",
              {args,
               {{"quantity", "frequency"}, {"values", {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7}}},
               {{"quantity", "impedance"}, {"values", {1e-3, 1, 1e3, 1e6, 1e9}}},
               {"abs_acc", "abs_pha"}});
      request("component", {args,
                            {{"value", 100}, {"unit", "nF"}, {"circuit", "auto"}},
                            {{"percent", 5}, {"reading", nullptr}}});
      request("spans", {args, {{"along", "impedance"}, {"from", 1e-3}, {"to", 1e8}}, "imp_acc", 1});
    }
    ++i;
  }
  request("no_such_operation", app::Json::array());
  request("calculation", {"PELKAR", "100R", 1000});
  request("calc_imp_cap", {"1000", 1e-9, "nF"});
  std::cout << "calculation\t[1,2\n";
  std::cout << "grid\t[[],{},null,[]]\n";
  std::cout << "grid\t[[\"QUORIN\",\"100R\",1000,1000,1,\"medium\",\"0m\",\"Off\",\"AC\",23],"
               "{\"quantity\":\"level\",\"values\":[2,1]},null,[]]\n";
}

void replay() {
  std::string line;
  while (std::getline(std::cin, line)) {
    const std::size_t tab = line.find('\t');
    const std::string_view text(line);
    const core::Reply reply = core::call(text.substr(0, tab), text.substr(tab + 1));
    std::cout << reply.lines << "=> " << reply.status << ' ';
    if (reply.binary) {
      static constexpr char kHex[] = "0123456789abcdef";
      std::cout << "binary ";
      for (const char c : reply.body) {
        const auto byte = static_cast<unsigned char>(c);
        std::cout << kHex[byte >> 4] << kHex[byte & 0xf];
      }
      std::cout << '\n';
    } else {
      std::cout << "json " << reply.body << '\n';
    }
  }
}

// The same calls as speed.mjs makes of the WebAssembly core, on one thread.
void time(double seconds) {
  std::vector<std::pair<std::string, std::string>> calls;
  std::string line;
  while (std::getline(std::cin, line)) {
    const std::size_t tab = line.find('\t');
    calls.emplace_back(line.substr(0, tab), line.substr(tab + 1));
  }
  if (calls.empty()) return;
  // The model's printed lines are dropped, as speed.mjs drops the core's.
  calcmod::setPrintSink([](std::string_view) {});
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  std::size_t done = 0, bytes = 0;
  do {
    for (const auto& [op, body] : calls) bytes += core::call(op, body).body.size();
    done += calls.size();
  } while (std::chrono::duration<double>(Clock::now() - start).count() < seconds);
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  std::cout << static_cast<std::uint64_t>(static_cast<double>(done) / elapsed) << " calls/s ("
            << done << " calls, " << bytes << " bytes answered)\n";
}

// The model's calculation alone, on the mixes of CalculationExactnessTest.
void calculate(double seconds) {
  calcmod::setPrintSink([](std::string_view) {});
  std::vector<MixPoint> points = testing_support::edgeMix(20000, 20261218);
  const std::vector<MixPoint> realistic = testing_support::realisticMix(5000, 20261218);
  points.insert(points.end(), realistic.begin(), realistic.end());
  const app::Api api;
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  std::size_t done = 0, defined = 0;
  do {
    for (const MixPoint& p : points) defined += p.calculate(api).defined ? 1u : 0u;
    done += points.size();
  } while (std::chrono::duration<double>(Clock::now() - start).count() < seconds);
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  std::cout << static_cast<std::uint64_t>(static_cast<double>(done) / elapsed)
            << " calculations/s (" << done << ", " << defined << " with figures)\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string_view(argv[1]) == "requests") {
    requests(std::stoul(argv[2]), std::stoull(argv[3]));
    return 0;
  }
  if (argc == 3 && std::string_view(argv[1]) == "time") {
    time(std::stod(argv[2]));
    return 0;
  }
  if (argc == 3 && std::string_view(argv[1]) == "calculate") {
    calculate(std::stod(argv[2]));
    return 0;
  }
  if (argc != 1) {
    std::cerr
        << "usage: lcr-core-replay [requests COUNT SEED | time SECONDS | calculate SECONDS]\n";
    return 2;
  }
  core::keepLines(true);
  replay();
  return 0;
}
