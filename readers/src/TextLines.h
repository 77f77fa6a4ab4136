// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

namespace readers {

/// The lines of a text file, read through a buffer of fixed size. The first block is checked
/// for text at once: a NUL byte or bytes that are not UTF-8 refuse the file. A UTF-8 byte-order
/// mark is dropped, and a carriage return before a line break.
class TextLines {
 public:
  static constexpr std::size_t kMaxLine = 64 * 1024;

  TextLines(std::istream& in, std::string file);

  /// The next line, valid until the next call; false at the end. Throws ReadError for a read
  /// failure and a line longer than kMaxLine.
  bool next(std::string_view& line);

  std::uint64_t number() const noexcept { return number_; }
  const std::string& file() const noexcept { return file_; }

  /// Throws ReadError for the current line.
  [[noreturn]] void fail(std::string cause) const;

 private:
  void fill();

  std::istream& in_;
  std::string file_;
  std::string buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool eof_ = false;
  std::uint64_t number_ = 0;
};

/// Whether `bytes` is UTF-8 up to a sequence that the end cuts short (when `complete` is false).
bool isUtf8(std::string_view bytes, bool complete) noexcept;

}  // namespace readers
