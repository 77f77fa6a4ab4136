// SPDX-License-Identifier: MIT
// The core's C interface for its JavaScript binding (binding.js): one call in, one answer out,
// read from the module's memory.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>

#include "Core.h"

namespace {

// What binding.js reads, six 32-bit words.
struct Out {
  std::int32_t status;
  std::int32_t binary;
  const char* body;
  std::uint32_t bodySize;
  const char* lines;
  std::uint32_t linesSize;
};

core::Reply last;  // the answer's bytes live until the next call
Out out;

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const Out* lcr_call(const char* op, std::size_t opSize, const char* body,
                                         std::size_t bodySize) {
  last = core::call({op, opSize}, {body, bodySize});
  out = Out{last.status,       last.binary ? 1 : 0,
            last.body.data(),  static_cast<std::uint32_t>(last.body.size()),
            last.lines.data(), static_cast<std::uint32_t>(last.lines.size())};
  return &out;
}

EMSCRIPTEN_KEEPALIVE void lcr_keep_lines(int keep) { core::keepLines(keep != 0); }

}  // extern "C"
