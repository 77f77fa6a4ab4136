// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace cli {

/// One record of the input: a line, or for CSV a line joined with those a quoted field spans.
struct Record {
  std::string_view text;  ///< without the line break; valid until the next read
  std::uint64_t number;   ///< 1-based number of its first line
  bool tooLong;           ///< longer than the limit: `text` is empty, the rest was skipped
  /// Its line break was CR LF: the CR is not in `text`, and a quoted field that goes on past
  /// the break keeps it.
  bool crlf = false;
};

/// Reads lines from a file descriptor with a buffer of fixed size, so that memory stays flat
/// whatever the input: a line longer than `maxLength` bytes is skipped and reported as too long.
/// A final line without a line break counts; a carriage return before the break is dropped.
class LineReader {
 public:
  LineReader(int fd, std::size_t maxLength);

  /// The next line, or false at the end of the input. Throws std::system_error on a read error.
  bool next(Record& record);

  std::size_t maxLength() const noexcept { return maxLength_; }

  /// Makes a read that a signal interrupts end the input when `stopped()` then answers true; the
  /// line read in part is dropped.
  void stopWhen(bool (*stopped)()) noexcept { stopped_ = stopped; }
  std::uint64_t bytesRead() const noexcept { return bytesRead_; }

 private:
  bool fill();
  Record emit(std::size_t length, std::size_t consumed);

  int fd_;
  std::size_t maxLength_;
  std::string buffer_;
  std::size_t begin_ = 0;  // start of the pending line
  std::size_t scan_ = 0;   // where the search for a line break goes on
  std::size_t end_ = 0;    // end of the bytes read
  bool skipping_ = false;  // inside a line that is too long
  bool eof_ = false;
  bool (*stopped_)() = nullptr;
  std::uint64_t lineNumber_ = 0;
  std::uint64_t bytesRead_ = 0;
};

}  // namespace cli
