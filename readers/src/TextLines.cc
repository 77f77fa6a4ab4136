// SPDX-License-Identifier: MIT
#include "TextLines.h"

#include <fmt/format.h>

#include <cstring>

#include "readers/Readers.h"

namespace readers {

ReadError::ReadError(std::string file, std::uint64_t line, std::string cause)
    : std::runtime_error(fmt::format("{}:{}: {}", file, line, cause)),
      file_(std::move(file)),
      line_(line),
      cause_(std::move(cause)) {}

bool isUtf8(std::string_view bytes, bool complete) noexcept {
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  while (i < n) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    unsigned lowest = 0;
    if (c >= 0xc2 && c <= 0xdf) {
      length = 2, lowest = 0x80;
    } else if (c >= 0xe0 && c <= 0xef) {
      length = 3, lowest = 0x800;
    } else if (c >= 0xf0 && c <= 0xf4) {
      length = 4, lowest = 0x10000;
    } else {
      return false;
    }
    // The shift leaves the payload bits of the lead byte: 0x1f, 0x0f or 0x07 for lengths 2, 3 and
    // 4. The bytes e2 82 ac thus build 0x2, 0x82 and then 0x20ac.
    unsigned code = c & (0x7fu >> length);
    for (std::size_t k = 1; k < length; ++k) {
      if (i + k >= n) return !complete;
      const auto t = static_cast<unsigned char>(bytes[i + k]);
      if ((t & 0xc0) != 0x80) return false;
      code = (code << 6) | (t & 0x3fu);
    }
    // The test against lowest refuses a code point written with more bytes than it needs, such as
    // e0 80 80 for 0.
    if (code < lowest || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return false;
    i += length;
  }
  return true;
}

TextLines::TextLines(std::istream& in, std::string file) : in_(in), file_(std::move(file)) {
  buffer_.resize(kMaxLine + 1);
  fill();
  const std::string_view first(buffer_.data(), end_);
  if (first.find('\0') != std::string_view::npos) {
    throw ReadError(file_, 0, "not a text file: it holds NUL bytes");
  }
  // Before the end of the file the block may stop inside a sequence, so a complete one is asked
  // for only when eof_ is set.
  if (!isUtf8(first, eof_)) throw ReadError(file_, 0, "not a text file: it is not UTF-8");
  if (first.starts_with("\xef\xbb\xbf")) begin_ = 3;
}

void TextLines::fail(std::string cause) const { throw ReadError(file_, number_, std::move(cause)); }

void TextLines::fill() {
  // Moving the unread bytes to the front overwrites earlier ones, which is why a line from next()
  // lasts only until the following call.
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  while (!eof_ && end_ < buffer_.size()) {
    in_.read(buffer_.data() + end_, static_cast<std::streamsize>(buffer_.size() - end_));
    end_ += static_cast<std::size_t>(in_.gcount());
    if (in_.bad()) throw ReadError(file_, number_, "the file cannot be read");
    if (!in_) eof_ = true;
  }
}

bool TextLines::next(std::string_view& line) {
  std::size_t scan = begin_;
  for (;;) {
    const void* found = std::memchr(buffer_.data() + scan, '\n', end_ - scan);
    if (found != nullptr) {
      const auto at = static_cast<std::size_t>(static_cast<const char*>(found) - buffer_.data());
      line = std::string_view(buffer_.data() + begin_, at - begin_);
      begin_ = at + 1;
      break;
    }
    if (eof_) {
      if (begin_ == end_) return false;
      line = std::string_view(buffer_.data() + begin_, end_ - begin_);
      begin_ = end_;
      break;
    }
    if (end_ - begin_ > kMaxLine) {
      // Counted first, so that the error names the overlong line and not the one before.
      ++number_;
      fail(fmt::format("a line longer than {} bytes", kMaxLine));
    }
    // fill() moves the unread bytes to offset 0, so the search resumes at the first new byte.
    scan = end_ - begin_;
    fill();
  }
  ++number_;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return true;
}

}  // namespace readers
