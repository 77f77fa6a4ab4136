// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "calcmod/Diagnostics.h"

namespace calcmod {
namespace {

// Checks where printLine sends its text: to a sink installed with setPrintSink, or to standard
// output once the earlier sink is back. The collecting sink appends to gLines under gMutex, and
// the test empties gLines before it prints. A second test prints from eight threads at once and
// examines the captured output line by line.
std::mutex gMutex;
std::vector<std::string> gLines;

void collect(std::string_view line) {
  std::lock_guard lock(gMutex);
  gLines.emplace_back(line);
}

TEST(PrintLine, GoesToTheChosenSinkAndBack) {
  gLines.clear();
  const PrintSink previous = setPrintSink(&collect);
  printLine("No measurement range identified!");
  // setPrintSink returns the sink it replaces, so this one call restores the earlier sink and
  // proves that collect was installed.
  EXPECT_EQ(setPrintSink(previous), &collect);
  EXPECT_EQ(gLines, std::vector<std::string>{"No measurement range identified!"});

  testing::internal::CaptureStdout();
  printLine("to standard output");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "to standard output\n");
}

// Lines from overlapping calls arrive whole, each on a line of its own.
TEST(PrintLine, OverlappingCallsNeverInterleave) {
  constexpr int kThreads = 8, kLinesEach = 500;
  testing::internal::CaptureStdout();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      // Thread 0 repeats 'a' and thread 7 repeats 'h', so two mixed lines would show a wrong
      // length or a second letter.
      const std::string line(200, static_cast<char>('a' + t));
      for (int i = 0; i < kLinesEach; ++i) printLine(line);
    });
  }
  for (auto& thread : threads) thread.join();
  std::istringstream out(testing::internal::GetCapturedStdout());
  int count = 0;
  for (std::string line; std::getline(out, line); ++count) {
    ASSERT_EQ(line.size(), 200u);
    ASSERT_EQ(std::set<char>(line.begin(), line.end()).size(), 1u) << line;
  }
  EXPECT_EQ(count, kThreads * kLinesEach);
}

}  // namespace
}  // namespace calcmod
