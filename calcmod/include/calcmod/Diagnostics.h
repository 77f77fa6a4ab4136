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

/// Writes one printed line through the current sink, unless the thread is quiet.
void printLine(std::string_view line);

namespace detail {
// Per thread, so that one caller's quiet work leaves every other thread's lines as they are.
inline thread_local bool quietThread = false;
}  // namespace detail

/// While alive, the model's debug and printed lines of the calling thread are off: for callers
/// that evaluate thousands of points at once (a grid). Nests; other threads are not touched.
class QuietScope {
 public:
  QuietScope() noexcept : previous_(detail::quietThread) { detail::quietThread = true; }
  ~QuietScope() { detail::quietThread = previous_; }
  QuietScope(const QuietScope&) = delete;
  QuietScope& operator=(const QuietScope&) = delete;

 private:
  bool previous_;
};

/// True when the process-wide logger shows debug lines to this thread; callers test it before
/// formatting.
inline bool debugEnabled() noexcept {
  return !detail::quietThread && spdlog::default_logger_raw()->should_log(spdlog::level::debug);
}

/// Writes the debug line that `make()` builds when `shown` (debugEnabled() once for all the
/// lines of a call), so that a hidden line costs nothing.
template <typename MakeLine>
[[gnu::always_inline]] inline void debugLine(bool shown, MakeLine&& make) {
  if (shown) spdlog::default_logger_raw()->debug(std::forward<MakeLine>(make)());
}

/// Writes the debug line that `make()` builds, calling it only when debug lines are shown,
/// so that a hidden line costs one level check and no formatting.
template <typename MakeLine>
inline void debugLine(MakeLine&& make) {
  if (detail::quietThread) return;
  auto* logger = spdlog::default_logger_raw();
  if (logger->should_log(spdlog::level::debug)) {
    logger->debug(std::forward<MakeLine>(make)());
  }
}

}  // namespace calcmod
