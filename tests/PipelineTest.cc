// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "Pipeline.h"

namespace cli {
namespace {

// Feeds `count` numbered records and collects what the pipeline writes.
std::string run(unsigned threads, int count, const ChunkProcessor& process) {
  int next = 0;
  // Lives outside the source, so the record's text is still there after the source returns.
  std::string text;
  const RecordSource source = [&](Record& r) {
    if (next == count) return false;
    text = std::to_string(next);
    // Numbers start at 1 while the texts start at 0: the first record is "0" with number 1.
    r = {text, static_cast<std::uint64_t>(++next), false};
    return true;
  };
  // The temporary file disappears when closed, also when runPipeline throws.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::tmpfile(), &std::fclose);
  int chunksWritten = 0;
  runPipeline(source, process, threads, out.get(), [&] { ++chunksWritten; });
  EXPECT_GT(chunksWritten, 0);
  // Switching a stream from writing to reading needs a flush or a repositioning in between.
  std::fflush(out.get());
  std::rewind(out.get());
  std::string written;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, out.get())) > 0;) {
    written.append(buffer, n);
  }
  return written;
}

void echo(const Chunk& chunk, std::string& out) {
  for (std::size_t i = 0; i < chunk.size(); ++i) {
    out.append(chunk[i].text).append(":").append(std::to_string(chunk[i].number)).append("\n");
  }
}

// The output must be identical with 1, 4 and 16 threads, although the chunks finish out of order.
TEST(Pipeline, KeepsTheInputOrderWhateverTheThreads) {
  std::string expected;
  for (int i = 0; i < 5000; ++i) expected += std::to_string(i) + ":" + std::to_string(i + 1) + "\n";
  const auto uneven = [](const Chunk& chunk, std::string& out) {
    // Early chunks take longest, so that later ones finish first.
    if (chunk[0].number < 3000) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    echo(chunk, out);
  };
  EXPECT_EQ(run(1, 5000, uneven), expected);
  EXPECT_EQ(run(4, 5000, uneven), expected);
  EXPECT_EQ(run(16, 5000, uneven), expected);
}

TEST(Pipeline, WritesNothingForNoInput) {
  int calls = 0;
  const auto count = [&calls](const Chunk&, std::string&) { ++calls; };
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::tmpfile(), &std::fclose);
  // The source ends at once, so the processor must not be called, not even with an empty chunk.
  runPipeline([](Record&) { return false; }, count, 4, out.get());
  EXPECT_EQ(calls, 0);
}

TEST(Pipeline, PassesAWorkersFailureOn) {
  const auto failing = [](const Chunk& chunk, std::string& out) {
    // Only the chunk that begins with record 1 succeeds; later ones throw, and the exception must
    // reach the caller of runPipeline.
    if (chunk[0].number > 1) throw std::runtime_error("worker failed");
    echo(chunk, out);
  };
  EXPECT_THROW(run(4, 5000, failing), std::runtime_error);
}

}  // namespace
}  // namespace cli
