// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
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
inline constexpr std::string_view not_implemented = "not_implemented";
inline constexpr std::string_view busy = "busy";
}  // namespace kinds

/// The largest request body a call may have; larger ones get 413.
inline constexpr std::size_t kMaxBodyBytes = 64 * 1024;

/// The Content-Security-Policy of every answer: the page may load and call only what comes from
/// its own origin.
inline constexpr const char* kContentSecurityPolicy =
    "default-src 'self'; object-src 'none'; base-uri 'none'; form-action 'none'; "
    "frame-ancestors 'none'";

/// The deepest nesting of arrays and objects in a call's arguments. Deeper text is refused before
/// it is parsed, so that nothing recursive (dump, comparison) ever meets it.
inline constexpr int kMaxNesting = 32;

/// Whether the JSON text `text` nests arrays and objects at most `limit` deep. Brackets inside
/// strings do not count; the text need not be valid JSON.
bool nestingWithin(std::string_view text, int limit) noexcept;

/// Calls `op` with `args` through `script`. An operation it does not list, arguments that are not
/// a JSON array, and any exception of the handler become failures; nothing is thrown.
Reply dispatch(const ScriptInterface& script, std::string_view op, const Json& args);

/// The JSON text of `value`; text that is not UTF-8 is replaced, never thrown on.
std::string toText(const Json& value);

/// An answer in HTTP's terms, which both transports deliver: the window's URI scheme and the
/// browser back-end. Failures are {"error": {"kind": KIND, "message": TEXT}}.
struct Answer {
  int status = 200;
  std::string_view content_type = "application/json";
  std::string body;
  std::string_view allow;  ///< the Allow header of a 405, else empty
};

/// The failure answer of `status` with its kind and message.
Answer failureAnswer(int status, std::string_view kind, std::string_view message);

/// The path of a request target ("/a/b?query" → "/a/b") with its %XX escapes decoded.
std::string decodedPath(std::string_view target);

/// Whether `path` is a call of an operation (below /api/) rather than a file of the page.
bool isCall(std::string_view path) noexcept;

/// The refusal of a request whose method does not fit its path (calls take POST, files GET and
/// HEAD), or nothing when it may go on.
std::optional<Answer> refuseMethod(std::string_view method, std::string_view path);

/// Answers an admitted request (refuseMethod said nothing): a call with its body, the JSON array
/// of arguments, or a file below `root` (the body of a HEAD is left out by the transport).
Answer route(const std::filesystem::path& root, const ScriptInterface& script,
             std::string_view path, std::string_view body);

}  // namespace host
