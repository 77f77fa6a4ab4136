// SPDX-License-Identifier: MIT
// lcr-accuracy-cli span and the batch mode's spans, run as a script would run them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <numbers>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ToolProcess.h"

namespace {

using testing::HasSubstr;

using tool::Outcome;

// Runs the tool with `args`, words split at spaces, and `input` on stdin.
Outcome run(std::string_view args, const std::string& input = "") {
  std::vector<std::string> words;
  for (std::size_t start = 0; start < args.size();) {
    // For the last word find gives npos, so the minimum caps end at the text's size. Start then
    // lands one past it and the loop stops. Two spaces in a row give end == start and add no word.
    // There is no quoting, so an argument that holds a space cannot be passed this way.
    const std::size_t end = std::min(args.find(' ', start), args.size());
    if (end > start) words.emplace_back(args.substr(start, end - start));
    start = end + 1;
  }
  return tool::run(std::move(words), input);
}

// 1 µH within 1 % (QUORIN, 100 Ω, 1 V, medium, no cable): from the 3 Ω border, 3/(2π·1 µH), to
// 1 MHz, each edge well within 0.1 % of the exact one.
TEST(SpanCommand, AnswersTheOneMicrohenryQuestion) {
  const Outcome human =
      run("span --inductance 1u --within 1 --model QUORIN --source 100R --level 1 --speed medium "
          "--cable 0m");
  EXPECT_EQ(human.status, 0) << human.err;
  EXPECT_THAT(human.out,
              HasSubstr("1 \u00b5H: abs_acc within 1 % and guaranteed (QUORIN, 100R source): from "
                        "477.4648 kHz to 1 MHz\n"));
  EXPECT_THAT(human.out, HasSubstr("accuracy row F \u2192 E, measurement range 3R \u2192 10R"));

  // Leaves out model, source, level, speed and cable and still expects the answer above, so this
  // also pins the tool's defaults for them.
  const Outcome json = run("span -L 1u --within 1 --json");
  ASSERT_EQ(json.status, 0) << json.err;
  const nlohmann::json answer = nlohmann::json::parse(json.out);
  ASSERT_EQ(answer["within"].size(), 1U);
  // The frequency where 2πfL reaches 3 Ω: 3 / (2π · 1e-6) is about 477464.8 Hz, the 477.4648 kHz
  // of the text answer.
  const double exact = 3 / (2 * std::numbers::pi * 1e-6);
  EXPECT_NEAR(answer["within"][0]["from"].get<double>(), exact, 1e-3 * exact);
  EXPECT_EQ(answer["within"][0]["to"].get<double>(), 1e6);
}

// For 10 pF the two lower edges are where 1/(2πfC) falls to 10 MΩ (1591.549 Hz) and to 100 kΩ
// (159154.9 Hz). The gap from 100 kHz up to the second edge must show as two pieces joined by
// "and", not as one long span.
TEST(SpanCommand, ListsEveryPieceOfASpanInSeveral) {
  const Outcome o = run("span -C 10p --model PELKAR --speed slow --within 2");
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_THAT(o.out,
              HasSubstr(": above 1.591549 kHz to 100 kHz and above 159.1549 kHz to 250 kHz\n"));
}

TEST(SpanCommand, BatchAnswersSpans) {
  // Two requests, one JSON object a line: the 1 µH question, then a path whose from lies above its
  // to. The bad one must give an error object on its own line, while the run still ends with
  // status 0.
  const Outcome o = run(
      "batch", R"({"op":"spans","args":[["QUORIN","100R",1000,1000,1,"medium","0m","Off","AC",23],)"
               R"({"along":"inductance","value":1e-6,"from":1,"to":2e7},"abs_acc",1]})"
               "\n"
               R"({"op":"spans","args":[["QUORIN","100R",1000,1000,1,"medium","0m","Off","AC",23],)"
               R"({"along":"impedance","from":1e6,"to":1e3},"abs_acc",1]})"
               "\n");
  EXPECT_EQ(o.status, 0) << o.err;
  std::istringstream lines(o.out);
  std::string first, second;
  std::getline(lines, first);
  std::getline(lines, second);
  EXPECT_EQ(nlohmann::json::parse(first)["result"]["within"][0]["to"], 1e6);
  const nlohmann::json error = nlohmann::json::parse(second)["error"];
  EXPECT_EQ(error["kind"], "arguments");
  EXPECT_THAT(error["message"].get<std::string>(), HasSubstr("from must be less than to"));
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores. The args go through run and are split at spaces; the message need only be a part of
// stderr.
struct SpanUsageCase {
  const char* name;
  const char* args;
  const char* message;
};

class SpanUsage : public testing::TestWithParam<SpanUsageCase> {};

// A usage error is status 2 with nothing on stdout, so a script that reads stdout never takes an
// error for an answer.
TEST_P(SpanUsage, IsAUsageErrorThatSaysWhy) {
  const Outcome o = run(GetParam().args);
  EXPECT_EQ(o.status, 2);
  EXPECT_TRUE(o.out.empty());
  EXPECT_THAT(o.err, HasSubstr(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(
    Options, SpanUsage,
    testing::Values(
        SpanUsageCase{"NoLimit", "span -L 1u", "--within"},
        SpanUsageCase{
            "AboveTheInstrument", "span --from 20M --to 30M --within 1",
            "span: the path from 20000000 Hz to 30000000 Hz lies outside the frequencies"},
        SpanUsageCase{"Reversed", "span --from 1M --to 1k --within 1", "from must be less than to"},
        SpanUsageCase{"TemperatureWithoutBounds", "span --over temperature --within 1",
                      "a span over temperature needs --from and --to"},
        SpanUsageCase{"PartOverLevel", "span -L 1u --over level --within 1", "excludes"},
        SpanUsageCase{"ZeroLimit", "span -L 1u --within 0", "the limit must be a positive"},
        SpanUsageCase{"LimitsAreNoAccuracy", "span -L 1u --within 1 --figure upper", "upper"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
