// SPDX-License-Identifier: MIT
#pragma once

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

/// Replaces the default logger with one that records debug lines (message text only) for the
/// life of the object, then restores the previous logger.
class LogCapture {
 public:
  explicit LogCapture(spdlog::level::level_enum level = spdlog::level::debug)
      : previous_(spdlog::default_logger()) {
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(stream_);
    sink->set_pattern("%v\x1e");  // record separator: a debug line may hold a line break
    auto logger = std::make_shared<spdlog::logger>("capture", sink);
    logger->set_level(level);
    spdlog::set_default_logger(logger);
  }
  ~LogCapture() { spdlog::set_default_logger(previous_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  /// The debug lines written so far, in order.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    std::string all = stream_.str();
    std::size_t start = 0;
    for (std::size_t end; (end = all.find('\x1e', start)) != std::string::npos; start = end + 2) {
      out.push_back(all.substr(start, end - start));  // skips the sink's own line break too
    }
    return out;
  }

 private:
  std::shared_ptr<spdlog::logger> previous_;
  std::ostringstream stream_;
};

}  // namespace testing_support
