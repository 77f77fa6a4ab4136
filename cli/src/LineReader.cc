// SPDX-License-Identifier: MIT
#include "LineReader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace cli {
namespace {

// Cuts a byte stream into lines inside one buffer. next() searches the bytes held for a line
// break; when there is none it moves the unfinished line to the front and lets fill() read more
// behind it. emit() turns the range found into a record and steps past it. A record's text points
// into the buffer, so a later next() may overwrite it.
constexpr std::size_t kReadSize = 64 * 1024;
#ifdef _WIN32
using ByteCount = unsigned;  // _read's count; the buffer is at most 1 GiB and a bit
#else
using ByteCount = std::size_t;
#endif

}  // namespace

// At most maxLength pending bytes are kept before a read, so more than kReadSize bytes stay free.
// A full buffer would ask read() for 0 bytes and take the answer for the end of the input.
LineReader::LineReader(int fd, std::size_t maxLength)
    : fd_(fd), maxLength_(maxLength), buffer_(maxLength + 1 + kReadSize, '\0') {}

Record LineReader::emit(std::size_t length, std::size_t consumed) {
  Record record{std::string_view(buffer_.data() + begin_, length), ++lineNumber_, skipping_};
  if (record.tooLong) {
    record.text = {};
  } else if (!record.text.empty() && record.text.back() == '\r') {
    record.text.remove_suffix(1);
    record.crlf = consumed > length;  // a CR at the end of the input ends no line
  }
  skipping_ = false;
  begin_ += consumed;
  scan_ = begin_;
  return record;
}

bool LineReader::next(Record& record) {
  for (;;) {
    const void* found = std::memchr(buffer_.data() + scan_, '\n', end_ - scan_);
    if (found != nullptr) {
      const auto length =
          static_cast<std::size_t>(static_cast<const char*>(found) - (buffer_.data() + begin_));
      // A carriage return counts here: with a limit of 3, "abc\r\n" has length 4 and is too long.
      if (length > maxLength_) skipping_ = true;
      record = emit(length, length + 1);
      return true;
    }
    if (skipping_ || end_ - begin_ > maxLength_) {
      skipping_ = true;  // drop what is read of the long line and look for its end
      begin_ = scan_ = end_ = 0;
    } else {
      std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
      end_ -= begin_;
      begin_ = 0;
      scan_ = end_;
    }
    if (!fill()) {
      if (stopped_ != nullptr && stopped_()) return false;
      // A long last line whose bytes were all dropped still gets its record: skipping_ stands for
      // it.
      if (!skipping_ && end_ == begin_) return false;
      record = emit(end_ - begin_, end_ - begin_);
      return true;
    }
  }
}

bool LineReader::fill() {
  if (eof_) return false;
  for (;;) {
    const auto n =
        ::read(fd_, buffer_.data() + end_, static_cast<ByteCount>(buffer_.size() - end_));
    if (n > 0) {
      end_ += static_cast<std::size_t>(n);
      bytesRead_ += static_cast<std::uint64_t>(n);
      return true;
    }
    if (n == 0) {
      eof_ = true;
      return false;
    }
    if (errno != EINTR) throw std::system_error(errno, std::generic_category(), "read");
    if (stopped_ != nullptr && stopped_()) {
      eof_ = true;
      return false;
    }
  }
}

}  // namespace cli
