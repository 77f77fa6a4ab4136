// SPDX-License-Identifier: MIT
// The Touchstone reader over any bytes, as a version 1 and a named one-port file: no crash, no
// exception but ReadError, every point finite with increasing frequencies and lines.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "readers/Readers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::istringstream in(text);
  std::uint64_t last = 0;
  double frequency = -1;
  try {
    auto reader = readers::touchstoneSweep(in, "fuzz.s1p");
    for (readers::SweepPoint p; reader->next(p);) {
      if (p.line <= last || !(p.frequency > frequency) || !std::isfinite(p.impedance) || !p.theta ||
          !std::isfinite(*p.theta) || std::abs(*p.theta) > 180) {
        std::abort();
      }
      last = p.line;
      frequency = p.frequency;
    }
    (void)reader->describe();
  } catch (const readers::ReadError& e) {
    if (e.line() < last) std::abort();
  }
  return 0;
}
