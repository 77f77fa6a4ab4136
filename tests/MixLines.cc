// SPDX-License-Identifier: MIT
// Prints the seeded point mixes as batch input, to compare two builds of the tool line by line:
//   point_mix_lines [COUNT]        JSON Lines: calculation and assessment lines, half of them
//                                  with a member that sends them to the general JSON road
//   point_mix_lines --csv [COUNT]  the realistic mix as the CSV that batch --csv reads
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "PointMix.h"

namespace {

using testing_support::MixPoint;
using testing_support::NumberArg;

std::string csvCell(const NumberArg& a) {
  switch (a.kind) {
    case NumberArg::Kind::number:
      return fmt::format("{}", a.number);
    case NumberArg::Kind::text:
      return a.text;
    case NumberArg::Kind::invalid:
      break;
  }
  return "x";
}

}  // namespace

int main(int argc, char** argv) {
  int at = 1;
  const bool csv = argc > at && std::string_view(argv[at]) == "--csv";
  if (csv) ++at;
  const std::size_t count = argc > at ? std::strtoul(argv[at], nullptr, 10) : 2000;
  if (csv) {
    std::puts("device,src_imp,imp,freq,test_volt,speed,cable,bias,mode,temperature");
    for (const MixPoint& p : testing_support::realisticMix(count, 81)) {
      std::printf("%s,%s,%s,%s,%s,%s,%s,%s,%s,%s\n", p.device.c_str(), p.src_imp.c_str(),
                  csvCell(p.imp).c_str(), csvCell(p.freq).c_str(), csvCell(p.level).c_str(),
                  p.speed.c_str(), p.cable.c_str(), p.bias.c_str(), p.mode.c_str(),
                  csvCell(p.temperature).c_str());
    }
    return 0;
  }
  std::size_t i = 0;
  const auto print = [&i](const MixPoint& p) {
    const char* extra = i % 2 ? R"("id":1,)" : "";
    const char* op = i % 5 == 4 ? "assessment" : "calculation";
    std::puts(testing_support::requestLine(p, extra, op).c_str());
    ++i;
  };
  for (const MixPoint& p : testing_support::edgeMix(count, 79)) print(p);
  for (const MixPoint& p : testing_support::realisticMix(count, 80)) print(p);
  return 0;
}
