// SPDX-License-Identifier: MIT
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "LineReader.h"

namespace cli {
namespace {

// Checks how LineReader splits a file descriptor's bytes into numbered records and passes over
// lines beyond the length limit. readAll puts the input in a temporary file, drains the reader and
// copies each record into a Line, which the tests compare with expected lists. The defaulted
// equality makes text, number and flag all count.
struct Line {
  std::string text;
  std::uint64_t number;
  bool tooLong;
  bool operator==(const Line&) const = default;
};
void PrintTo(const Line& l, std::ostream* os) {
  *os << l.number << ":" << (l.tooLong ? "<too long>" : l.text);
}

std::vector<Line> readAll(const std::string& input, std::size_t maxLength) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), &std::fclose);
  std::fwrite(input.data(), 1, input.size(), file.get());
  // The reader works on the descriptor and does not see stdio's buffer, so the bytes must be
  // flushed and the position set back to the start first.
  std::fflush(file.get());
  std::rewind(file.get());
  LineReader reader(fileno(file.get()), maxLength);
  std::vector<Line> lines;
  for (Record r{}; reader.next(r);) lines.push_back({std::string(r.text), r.number, r.tooLong});
  // Bytes of skipped lines count as well, so the total must match the whole input.
  EXPECT_EQ(reader.bytesRead(), input.size());
  return lines;
}

using testing::ElementsAre;
using testing::IsEmpty;

TEST(LineReader, SplitsAtLineBreaks) {
  // A carriage return before the line break is dropped, empty lines keep their number, and a last
  // line needs no break.
  EXPECT_THAT(readAll("a\n\nbc\r\nd", 10), ElementsAre(Line{"a", 1, false}, Line{"", 2, false},
                                                       Line{"bc", 3, false}, Line{"d", 4, false}));
  EXPECT_THAT(readAll("a\n", 10), ElementsAre(Line{"a", 1, false}));
  EXPECT_THAT(readAll("", 10), IsEmpty());
}

TEST(LineReader, SkipsALineLongerThanTheLimitAndGoesOn) {
  EXPECT_THAT(readAll("12345\n123456\nok\n1234567890123", 5),
              ElementsAre(Line{"12345", 1, false}, Line{"", 2, true}, Line{"ok", 3, false},
                          Line{"", 4, true}));
}

TEST(LineReader, SkipsAHugeLineWithoutHoldingIt) {
  const std::string huge(3 * 1024 * 1024, 'x');
  EXPECT_THAT(readAll("first\n" + huge + "\nlast\n", 1024),
              ElementsAre(Line{"first", 1, false}, Line{"", 2, true}, Line{"last", 3, false}));
}

TEST(LineReader, ReadsLinesAcrossItsBufferRefills) {
  std::string input;
  for (int i = 0; i < 20000; ++i) input += std::to_string(i) + "\n";
  const std::vector<Line> lines = readAll(input, 16);
  ASSERT_EQ(lines.size(), 20000u);
  EXPECT_EQ(lines[12345], (Line{"12345", 12346, false}));
  EXPECT_EQ(lines.back(), (Line{"19999", 20000, false}));
}

}  // namespace
}  // namespace cli
