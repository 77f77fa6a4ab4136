// SPDX-License-Identifier: MIT
// The readers of measured CSV (sweeps and lots) over any bytes: no crash, no exception but
// ReadError, every point finite and in line order, and the error's line at or after the last.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "readers/Readers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::uint64_t last = 0;
  {
    std::istringstream in(text);
    try {
      auto reader = readers::csvSweep(in, "fuzz.csv");
      (void)reader->describe();
      for (readers::SweepPoint p; reader->next(p);) {
        if (p.line <= last || !std::isfinite(p.frequency) || !std::isfinite(p.impedance)) {
          std::abort();
        }
        if (p.theta && !std::isfinite(*p.theta)) std::abort();
        last = p.line;
      }
    } catch (const readers::ReadError& e) {
      if (e.line() < last) std::abort();
    }
  }
  last = 0;
  std::istringstream in(text);
  try {
    readers::LotReader lot(in, "fuzz.csv");
    for (readers::LotPart p; lot.next(p);) {
      if (p.line <= last || !std::isfinite(p.nominal) || !std::isfinite(p.reading) ||
          !std::isfinite(p.tolerance)) {
        std::abort();
      }
      last = p.line;
    }
  } catch (const readers::ReadError& e) {
    if (e.line() < last) std::abort();
  }
  return 0;
}
