// SPDX-License-Identifier: MIT
#include "Core.h"

#include <spdlog/details/null_mutex.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <exception>
#include <memory>
#include <utility>

#include "HostBridge.h"
#include "PageBridge.h"
#include "app/Api.h"
#include "calcmod/Diagnostics.h"

namespace core {
namespace {

// Shared by the log sink, the print sink and call(). Nothing here locks it, so calls must come one
// at a time.
std::string& lines() {
  static std::string kept;
  return kept;
}

// Takes the raw payload, without spdlog's pattern, so a line carries no time or logger name.
class LineSink : public spdlog::sinks::base_sink<spdlog::details::null_mutex> {
 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    lines().append("debug: ").append(msg.payload.data(), msg.payload.size()).push_back('\n');
  }
  void flush_() override {}
};

void keepPrinted(std::string_view line) {
  lines().append("printed: ").append(line).push_back('\n');
}

// Built on first use, inside call()'s try: a throw while building becomes a 500 reply, and the
// next call tries again.
const host::ScriptInterface& script() {
  static const app::Api api;
  static const host::ScriptInterface interface = app::pageInterface(api);
  return interface;
}

}  // namespace

Reply call(std::string_view op, std::string_view body) noexcept {
  try {
    // Drops what was logged between calls or left by a call that threw.
    lines().clear();
    host::Answer answer = host::route({}, script(), "/api/" + std::string(op), body);
    return Reply{answer.status, answer.content_type == "application/octet-stream",
                 std::move(answer.body), std::exchange(lines(), {})};
  } catch (const std::exception& e) {  // allocation failure
    host::Answer failed = host::failureAnswer(500, host::kinds::internal, e.what());
    return Reply{failed.status, false, std::move(failed.body), {}};
  }
}

void keepLines(bool keep) {
  // Captured on the first keepLines call, before any replacement, so that turning keeping off can
  // restore it.
  static const std::shared_ptr<spdlog::logger> process = spdlog::default_logger();
  static calcmod::PrintSink printed = nullptr;
  if (keep) {
    auto logger = std::make_shared<spdlog::logger>("core", std::make_shared<LineSink>());
    logger->set_level(spdlog::level::debug);
    spdlog::set_default_logger(std::move(logger));
    const calcmod::PrintSink previous = calcmod::setPrintSink(&keepPrinted);
    // On a second keepLines(true) in a row, previous is keepPrinted itself; storing it would lose
    // the sink to restore.
    if (previous != &keepPrinted) printed = previous;
  } else {
    spdlog::set_default_logger(process);
    calcmod::setPrintSink(printed);
  }
}

}  // namespace core
