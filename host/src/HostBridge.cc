// SPDX-License-Identifier: MIT
#include "HostBridge.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <exception>

namespace host {
namespace {

Failure failure(std::string_view kind, std::string message) {
  return Failure{std::string(kind), std::move(message)};
}

Reply call(const ScriptInterface& script, std::string_view op, const Json& args) {
  if (std::ranges::find(script.operations, op) == script.operations.end()) {
    return failure(kinds::unknown_operation, "unknown operation \"" + std::string(op) + "\"");
  }
  if (!args.is_array()) {
    return failure(kinds::bad_request, "the arguments must be a JSON array");
  }
  try {
    return script.handler(op, args);
  } catch (const std::exception& e) {
    return failure(kinds::internal, e.what());
  } catch (...) {
    return failure(kinds::internal, "unknown failure");
  }
}

}  // namespace

std::string toText(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Reply dispatch(const ScriptInterface& script, std::string_view op, const Json& args) {
  Reply reply = call(script, op, args);
  if (spdlog::should_log(spdlog::level::debug)) {
    if (const auto* result = std::get_if<Payload>(&reply)) {
      if (result->binary) {
        spdlog::debug("bridge: {} {} -> {} bytes", op, toText(args), result->bytes.size());
      } else {
        spdlog::debug("bridge: {} {} -> {}", op, toText(args), result->bytes);
      }
    } else {
      const auto& failed = std::get<Failure>(reply);
      spdlog::debug("bridge: {} {} failed: {}: {}", op, toText(args), failed.kind, failed.message);
    }
  }
  return reply;
}

MessageReply handleMessage(const ScriptInterface& script, std::string_view message) {
  const Json parsed = Json::parse(message, nullptr, /*allow_exceptions=*/false);
  const auto op = parsed.is_object() ? parsed.find("op") : parsed.end();
  const auto args = parsed.is_object() ? parsed.find("args") : parsed.end();
  if (op == parsed.end() || !op->is_string() || args == parsed.end()) {
    spdlog::debug("bridge: message refused: {}", message);
    return {false, "a message must be the JSON text {\"op\": NAME, \"args\": [...]}"};
  }
  Reply reply = dispatch(script, op->get_ref<const std::string&>(), *args);
  if (auto* result = std::get_if<Payload>(&reply)) {
    return {true, std::move(result->bytes)};
  }
  return {false, std::move(std::get<Failure>(reply).message)};
}

}  // namespace host
