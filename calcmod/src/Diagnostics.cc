// SPDX-License-Identifier: MIT
#include "calcmod/Diagnostics.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace calcmod {
namespace {

void printToStdout(std::string_view line) {
  // One write per line: stdio locks the stream for the call, so lines from overlapping calls
  // never interleave.
  std::string whole;
  whole.reserve(line.size() + 1);
  whole.append(line).push_back('\n');
  std::fwrite(whole.data(), 1, whole.size(), stdout);
}

std::atomic<PrintSink> currentSink{&printToStdout};

}  // namespace

PrintSink setPrintSink(PrintSink sink) noexcept {
  return currentSink.exchange(sink ? sink : &printToStdout);
}

void printLine(std::string_view line) {
  if (detail::quietThread) return;
  currentSink.load(std::memory_order_acquire)(line);
}

}  // namespace calcmod
