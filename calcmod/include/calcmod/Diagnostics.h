// SPDX-License-Identifier: MIT
#pragma once

#include <spdlog/spdlog.h>

#include <string_view>
#include <utility>

namespace calcmod {

/// Where the model's printed lines ("No measurement range identified!") go. The sink receives
/// one whole line without its line break. The default writes it to standard output in one write.
using PrintSink = void (*)(std::string_view line);

/// Replaces the sink of printed lines and answers the previous one. Set it before calls overlap
/// (a command-line tool sets it once at start); nullptr restores the default.
PrintSink setPrintSink(PrintSink sink) noexcept;

/// Writes one printed line through the current sink.
void printLine(std::string_view line);

/// True when the process-wide logger shows debug lines; callers test it before formatting.
inline bool debugEnabled() noexcept {
  return spdlog::default_logger_raw()->should_log(spdlog::level::debug);
}

/// Writes the debug line that `make()` builds, calling it only when debug lines are shown,
/// so that a hidden line costs one level check and no formatting.
template <typename MakeLine>
inline void debugLine(MakeLine&& make) {
  auto* logger = spdlog::default_logger_raw();
  if (logger->should_log(spdlog::level::debug)) {
    logger->debug(std::forward<MakeLine>(make)());
  }
}

}  // namespace calcmod
