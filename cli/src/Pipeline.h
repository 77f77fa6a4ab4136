// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "LineReader.h"

namespace cli {

/// Records read in one go, handed to a worker as a unit; they own their text.
class Chunk {
 public:
  void add(const Record& record);
  std::size_t size() const noexcept { return entries_.size(); }
  std::size_t bytes() const noexcept { return text_.size(); }
  Record operator[](std::size_t i) const;

 private:
  struct Entry {
    std::size_t offset;
    std::size_t length;
    std::uint64_t number;
    bool tooLong;
  };
  std::string text_;
  std::vector<Entry> entries_;
};

/// Turns every record of a chunk into its output, appended to `out`. Runs on any thread.
using ChunkProcessor = std::function<void(const Chunk& chunk, std::string& out)>;

/// Gives the next record, or false at the end of the input.
using RecordSource = std::function<bool(Record& record)>;

/// Called on the writing thread after each chunk's output is written.
using WrittenCallback = std::function<void()>;

/// Writes `text` whole to `out`: what stdio holds first, then the text straight to the file
/// descriptor, going on after a signal interrupts. Throws std::system_error when writing fails.
void writeAll(std::FILE* out, std::string_view text);

/// Reads all records of `source`, processes them in chunks on `threads` threads (1: on this one)
/// and writes their outputs to `out` in input order, each chunk's output whole. At most a few
/// chunks per thread are held, so memory does not grow with the input. The worker threads block
/// SIGINT and SIGTERM, so that those reach the reading thread. Throws std::system_error when
/// writing fails.
void runPipeline(const RecordSource& source, const ChunkProcessor& process, unsigned threads,
                 std::FILE* out, const WrittenCallback& written = {});

}  // namespace cli
