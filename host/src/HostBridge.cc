// SPDX-License-Identifier: MIT
#include "HostBridge.h"

#include <fmt/core.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <exception>
#include <fstream>
#include <iterator>

#include "HostFiles.h"

namespace host {
namespace {

// Turns a request for a path into an answer in HTTP's terms, whether it calls an operation or asks
// for a file of the page. A transport decodes the target with decodedPath, asks refuseMethod, and
// passes an admitted request to route, which tells calls from files by the prefix below. A call's
// body must pass the size, nesting and parsing checks before dispatch hands its arguments to the
// handler. Failures of either kind of request become JSON bodies through failureAnswer. No state
// is kept here between requests.
constexpr std::string_view kApiPrefix = "/api/";

Failure failure(std::string_view kind, std::string message) {
  return Failure{std::string(kind), std::move(message)};
}

Reply call(const ScriptInterface& script, std::string_view op, const Json& args) {
  if (std::find(script.operations.begin(), script.operations.end(), op) ==
      script.operations.end()) {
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

// Kinds that the handler makes up itself fall through to 400, as does bad_request.
int statusOf(const Failure& failure) {
  if (failure.kind == kinds::unknown_operation) return 404;
  if (failure.kind == kinds::internal) return 500;
  return 400;
}

int hexDigit(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// out_of_range derives from Json::exception, so it must be caught first or such numbers would be
// reported as malformed.
BodyRead parseBody(std::string_view body, Json& args) {
  try {
    args = Json::parse(body);
    return BodyRead::ok;
  } catch (const Json::out_of_range&) {
    args = nullptr;
    return BodyRead::out_of_range;
  } catch (const Json::exception&) {
    args = nullptr;
    return BodyRead::malformed;
  }
}

Answer answerCall(const ScriptInterface& script, std::string_view op, std::string_view body) {
  // Size and nesting are checked on the raw text, so an oversized or too deep body costs no parse.
  if (body.size() > kMaxBodyBytes) {
    return failureAnswer(413, kinds::too_large, "the request body is larger than 64 KiB");
  }
  if (!nestingWithin(body, kMaxNesting)) {
    return failureAnswer(
        400, kinds::bad_request,
        fmt::format("the arguments are nested more than {} levels deep", kMaxNesting));
  }
  Json args;
  // The one failure of well-formed JSON: say so rather than call it no array.
  if ((script.reader != nullptr ? script.reader : parseBody)(body, args) ==
      BodyRead::out_of_range) {
    return failureAnswer(400, kinds::bad_request,
                         "the body holds a number beyond the range of a double");
  }
  // A malformed body ends here too, since its reader leaves args null. The get_ref below relies on
  // this check: it throws on a value that is not an array.
  if (!args.is_array()) {
    return failureAnswer(400, kinds::bad_request,
                         "the body must be a JSON array of the operation's arguments");
  }
  Reply reply = dispatch(script, op, args);
  // nlohmann's destructor moves every item of an array onto a stack of its own before freeing
  // them; the arguments' items freed in place leave it nothing to move.
  args.get_ref<Json::array_t&>().clear();
  if (auto* result = std::get_if<Payload>(&reply)) {
    return Answer{200,
                  result->binary ? "application/octet-stream" : "application/json",
                  std::move(result->bytes),
                  {}};
  }
  const auto& failed = std::get<Failure>(reply);
  return failureAnswer(statusOf(failed), failed.kind, failed.message);
}

Answer answerFile(const std::filesystem::path& root, std::string_view path) {
  const auto file = resolveStaticPath(root, path);
  if (file) {
    std::ifstream in(*file, std::ios::binary);
    if (in) {
      return Answer{
          200, contentType(*file), std::string(std::istreambuf_iterator<char>(in), {}), {}};
    }
  }
  return failureAnswer(404, kinds::not_found, "no such file");
}

}  // namespace

// Counts open brackets in one pass without recursion. With a limit of 2, "[[1]]" passes, while
// "[[[" stops at its third bracket.
bool nestingWithin(std::string_view text, int limit) noexcept {
  int depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (const char c : text) {
    if (in_string) {
      // An escape covers just the next character: \" keeps the string open, but in \\" the second
      // backslash is used up and the quote closes it.
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

std::string toText(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Reply dispatch(const ScriptInterface& script, std::string_view op, const Json& args) {
  Reply reply = call(script, op, args);
  // Checked first so that the arguments are not serialised when debug logging is off.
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

Answer failureAnswer(int status, std::string_view kind, std::string_view message) {
  // nlohmann reads a braced list of string-keyed pairs as an object, hence the doubled braces.
  const Json body = {{"error", {{"kind", kind}, {"message", message}}}};
  return Answer{status, "application/json", toText(body), {}};
}

std::string decodedPath(std::string_view target) {
  // The query is cut before decoding, so an escaped %3F stays in the path as a question mark.
  target = target.substr(0, target.find_first_of("?#"));
  std::string path;
  path.reserve(target.size());
  for (std::size_t i = 0; i < target.size(); ++i) {
    // Both digits must lie inside the target: "%2F" gives 2 * 16 + 15 = 47, a slash, while a final
    // "%2" is kept as text. Decoding runs once, so "%252F" becomes "%2F".
    const int high = target[i] == '%' && i + 2 < target.size() ? hexDigit(target[i + 1]) : -1;
    const int low = high >= 0 ? hexDigit(target[i + 2]) : -1;
    if (low >= 0) {
      path += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      // A stray % stays as it is.
      path += target[i];
    }
  }
  return path;
}

// A bare "/api" lacks the final slash and so counts as a file.
bool isCall(std::string_view path) noexcept { return path.starts_with(kApiPrefix); }

std::optional<Answer> refuseMethod(std::string_view method, std::string_view path) {
  if (isCall(path)) {
    if (method == "POST") return std::nullopt;
    Answer refusal = failureAnswer(405, kinds::method_not_allowed, "the bridge takes only POST");
    refusal.allow = "POST";
    return refusal;
  }
  if (method == "GET" || method == "HEAD") return std::nullopt;
  Answer refusal = failureAnswer(405, kinds::method_not_allowed, "the page's files are read-only");
  refusal.allow = "GET, HEAD";
  return refusal;
}

Answer route(const std::filesystem::path& root, const ScriptInterface& script,
             std::string_view path, std::string_view body) {
  if (isCall(path)) {
    const std::string_view op = path.substr(kApiPrefix.size());
    // The path is already decoded, so an escaped slash in the operation's name is refused here as
    // well.
    if (op.empty() || op.find('/') != std::string_view::npos) {
      return failureAnswer(404, kinds::not_found, "no such file or operation");
    }
    return answerCall(script, op, body);
  }
  return answerFile(root, path);
}

}  // namespace host
