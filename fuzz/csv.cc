// SPDX-License-Identifier: MIT
// The batch tool's CSV reader over a whole file: the first record is the header. Whatever the
// bytes: no crash, and every answer is one record of the output header's width.
#include "Csv.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "LineReader.h"
#include "calcmod/Diagnostics.h"

namespace {

constexpr std::size_t kMaxLength = 512;

std::size_t width(const std::string& row) {
  std::string error;
  std::string_view text(row);
  if (text.empty() || text.back() != '\n') std::abort();
  text.remove_suffix(1);
  const auto fields = cli::splitCsv(text, error);
  if (!fields) std::abort();
  return fields->size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    calcmod::setPrintSink([](std::string_view) {});
    return true;
  }();
  (void)quiet;
  static const app::Analysis analysis;

  const int fd = memfd_create("csv", MFD_CLOEXEC);
  if (fd < 0) return 0;
  if (write(fd, data, size) != static_cast<ssize_t>(size) || lseek(fd, 0, SEEK_SET) != 0) {
    close(fd);
    return 0;
  }
  cli::LineReader lines(fd, kMaxLength);
  cli::CsvRecordReader records(lines);
  cli::Record header{};
  if (records.next(header)) {
    try {
      const cli::CsvCalculation calculation(analysis, header, kMaxLength);
      const std::size_t columns = width(calculation.header());
      for (cli::Record row{}; records.next(row);) {
        std::string out;
        calculation.answer(row, out);
        if (width(out) != columns) std::abort();
      }
    } catch (const std::runtime_error&) {
      // A header without the settings is refused as a whole.
    }
  }
  close(fd);
  return 0;
}
