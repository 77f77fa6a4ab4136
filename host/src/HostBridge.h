// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "host/Host.h"

namespace host {

/// Failure kinds that the host gives itself, before or around the handler.
namespace kinds {
inline constexpr std::string_view bad_request = "bad_request";
inline constexpr std::string_view unknown_operation = "unknown_operation";
inline constexpr std::string_view internal = "internal";
inline constexpr std::string_view forbidden = "forbidden";
inline constexpr std::string_view not_found = "not_found";
inline constexpr std::string_view method_not_allowed = "method_not_allowed";
inline constexpr std::string_view too_large = "too_large";
}  // namespace kinds

/// Calls `op` with `args` through `script`. An operation it does not list, arguments that are not
/// a JSON array, and any exception of the handler become failures; nothing is thrown.
Reply dispatch(const ScriptInterface& script, std::string_view op, const Json& args);

/// The JSON text of `value`; text that is not UTF-8 is replaced, never thrown on.
std::string toText(const Json& value);

/// The answer to one message of the page: the JSON text of the result, or the failure's message.
struct MessageReply {
  bool ok = false;
  std::string text;
};

/// Handles one message of the page, the JSON text {"op": NAME, "args": [...]}.
MessageReply handleMessage(const ScriptInterface& script, std::string_view message);

}  // namespace host
