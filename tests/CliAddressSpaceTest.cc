// SPDX-License-Identifier: MIT
// Runs the built lcr-accuracy-cli under an address-space limit (as `ulimit -v` sets): asked for
// more threads than fit, it answers on the ones the system gives; asked for more memory than
// there is, it says so. Never an abort.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "ToolProcess.h"

namespace {

using tool::Outcome;

// The tool with `args` and `input`, its address space limited to `limit` bytes (0: none) and
// its threads' stacks to the usual 8 MiB, so that 64 of them do not fit.
Outcome run(const std::vector<std::string>& args, const std::string& input, rlim_t limit) {
  return tool::run(args, input, {}, {limit, 8UL << 20});
}

struct ManyThreads {
  const char* name;
  std::vector<std::string> args;  // --threads N follows
  std::string input;
};

std::string jsonLines() {
  std::string text;
  for (int i = 0; i < 3000; ++i) {
    text += R"({"op":"calculation","args":["QUORIN","100R",)" + std::to_string(10 + i) +
            R"(,1000,1,"medium","0m","Off","AC",23]})" + "\n";
  }
  return text;
}

std::string csvRows() {
  std::string text = "device,src_imp,imp,freq,test_volt,speed,cable,bias,mode,temperature\n";
  for (int i = 0; i < 3000; ++i) {
    text += "PELKAR,10R," + std::to_string(1 + i) + ",10000,0.5,slow,1m,Voltage,AC,30\n";
  }
  return text;
}

class ToolAskedForManyThreads : public testing::TestWithParam<ManyThreads> {};

TEST_P(ToolAskedForManyThreads, AnswersUnderAnAddressSpaceLimit) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' shadow memory does not fit an address-space limit";
#else
  std::vector<std::string> alone = GetParam().args;
  alone.insert(alone.end(), {"--threads", "1"});
  const Outcome expected = run(alone, GetParam().input, 0);
  ASSERT_TRUE(expected.signal == 0 && expected.status == 0) << expected.err;
  std::vector<std::string> many = GetParam().args;
  many.insert(many.end(), {"--threads", "64"});
  // One thread runs in less than 64 MiB; 64 threads' stacks alone take 512 MiB.
  const Outcome limited = run(many, GetParam().input, 128UL << 20);
  ASSERT_EQ(limited.signal, 0) << "ended by signal " << limited.signal << ": " << limited.err;
  EXPECT_EQ(limited.status, 0) << limited.err;
  EXPECT_EQ(limited.err, "");
  EXPECT_EQ(limited.out, expected.out);
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ToolAskedForManyThreads,
    testing::Values(ManyThreads{"BatchJsonLines", {"batch"}, jsonLines()},
                    ManyThreads{"BatchCsv", {"batch", "--csv"}, csvRows()},
                    // 2 500 cells: ten shares of the grid's, so ten threads wanted.
                    ManyThreads{"Grid",
                                {"grid", "--x-count", "50", "--y-count", "50", "--figures",
                                 "abs_acc,abs_d"},
                                ""}),
    [](const auto& info) { return info.param.name; });

TEST(ToolUnderAnAddressSpaceLimit, SaysWhenMemoryRunsOut) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' shadow memory does not fit an address-space limit";
#else
  // The line buffer alone is a gigabyte.
  const Outcome r = run({"batch", "--max-line-length", "1G"}, jsonLines(), 128UL << 20);
  ASSERT_EQ(r.signal, 0) << "ended by signal " << r.signal << ": " << r.err;
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "lcr-accuracy-cli: batch: not enough memory\n");
  EXPECT_EQ(r.out, "");
#endif
}

}  // namespace
