// SPDX-License-Identifier: MIT
// The two readers of request lines, simdjson's and nlohmann's event parser (the Windows tool's),
// take the same lines and read the same values from them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "JsonText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  // A line that is not an array or object: simdjson reads a bare number at the document's level
  // in its own way (1e4 is "text after the value"), and batch refuses any such line anyway.
  const std::size_t first = line.find_first_not_of(" \t\n\r");
  if (first == std::string_view::npos || (line[first] != '{' && line[first] != '[')) return 0;
  app::Json simd, events;
  std::string simdError, eventsError;
  const bool bySimd = cli::readJson(line, simd, simdError);
  const bool byEvents = cli::readJsonByEvents(line, events, eventsError);
  if (bySimd != byEvents) {
    std::fprintf(stderr, "simdjson: %s\nevents:   %s\n", bySimd ? "read" : simdError.c_str(),
                 byEvents ? "read" : eventsError.c_str());
    std::abort();
  }
  if (bySimd && simd.dump() != events.dump()) {  // the same numbers, kinds and member order
    std::fprintf(stderr, "simdjson: %s\nevents:   %s\n", simd.dump().c_str(),
                 events.dump().c_str());
    std::abort();
  }
  return 0;
}
