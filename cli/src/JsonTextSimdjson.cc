// SPDX-License-Identifier: MIT
// readJson by simdjson's on-demand parser.
#include <simdjson.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "JsonRefusal.h"
#include "JsonText.h"
#include "calcmod/NumberText.h"

namespace cli {
namespace {

using app::Json;
namespace od = simdjson::ondemand;

// Errors of our own beside simdjson's, for the messages.
constexpr auto kTooDeep = simdjson::DEPTH_ERROR;
constexpr auto kTrailing = simdjson::TRAILING_CONTENT;

// One parser per thread, with the line copied into a buffer that has the padding the parser's
// wide loads need.
class LineParser {
 public:
  simdjson::simdjson_result<od::document> iterate(std::string_view text) {
    // The padding is zeroed as simdjson's own padded strings are: the parser looks into it
    // when a line is malformed, and a longer line read before would otherwise change the reason
    // given ("[]]" after "11 ]]").
    if (padded_.size() < text.size() + simdjson::SIMDJSON_PADDING) {
      padded_.resize(text.size() + simdjson::SIMDJSON_PADDING);
    }
    std::copy(text.begin(), text.end(), padded_.begin());
    const auto padding = padded_.begin() + static_cast<std::ptrdiff_t>(text.size());
    std::fill(padding, padding + simdjson::SIMDJSON_PADDING, '\0');
    return parser_.iterate(padded_.data(), text.size(), text.size() + simdjson::SIMDJSON_PADDING);
  }

  static LineParser& local() {
    thread_local LineParser parser;
    return parser;
  }

 private:
  od::parser parser_;
  std::string padded_;
};

// A number as the general parser keeps it: an integer that fits 64 bits as such, others as
// their double, read by the one number reader as the quick road reads them (a number that
// underflows is 0, one that overflows an error).
template <typename Source>
simdjson::error_code readNumber(Source& source, Json& out) {
  od::number_type type{};
  if (auto e = source.get_number_type().get(type)) return e;
  if (type == od::number_type::signed_integer) {
    std::int64_t n = 0;
    if (source.get_int64().get(n) == simdjson::SUCCESS) {
      out = n;
      return simdjson::SUCCESS;
    }
  } else if (type == od::number_type::unsigned_integer) {
    std::uint64_t n = 0;
    if (source.get_uint64().get(n) == simdjson::SUCCESS) {
      out = n;
      return simdjson::SUCCESS;
    }
  }
  // Doubles come from the one reader, never from simdjson's own: built by clang, that read a
  // 21-digit fraction differently from the quick road, and it refuses what underflows with a
  // long exponent, which the one reader reads as 0.
  std::string_view token = source.raw_json_token();
  while (!token.empty() && (token.back() == ' ' || token.back() == '\t' || token.back() == '\n' ||
                            token.back() == '\r')) {
    token.remove_suffix(1);
  }
  const std::optional<double> d = calcmod::readNumber(token, calcmod::NumberGrammar::json);
  if (!d) return simdjson::NUMBER_ERROR;
  out = *d;
  return simdjson::SUCCESS;
}

template <typename Source>
simdjson::error_code readValue(Source& source, Json& out, std::size_t depth);

// Whether the whole text was read: the document's iterator has no token left.
bool consumed(od::document& document) {
  const char* where = nullptr;
  return document.current_location().get(where) == simdjson::OUT_OF_BOUNDS;
}

simdjson::error_code readArray(od::array array, Json& out, std::size_t depth) {
  out = Json::array();
  for (auto element : array) {
    od::value v;
    if (auto e = element.get(v)) return e;
    Json item;
    if (auto e = readValue(v, item, depth)) return e;
    out.push_back(std::move(item));
  }
  return simdjson::SUCCESS;
}

simdjson::error_code readObject(od::object object, Json& out, std::size_t depth) {
  out = Json::object();
  for (auto field : object) {
    std::string_view key;
    if (auto e = field.unescaped_key().get(key)) return e;
    od::value v;
    if (auto e = field.value().get(v)) return e;
    Json item;
    if (auto e = readValue(v, item, depth)) return e;
    out[std::string(key)] = std::move(item);  // a repeated key: the last wins, in its first place
  }
  return simdjson::SUCCESS;
}

template <typename Source>
simdjson::error_code readValue(Source& source, Json& out, std::size_t depth) {
  od::json_type type{};
  if (auto e = source.type().get(type)) return e;
  switch (type) {
    case od::json_type::array: {
      if (depth >= kMaxJsonDepth) return kTooDeep;
      od::array array;
      if (auto e = source.get_array().get(array)) return e;
      return readArray(array, out, depth + 1);
    }
    case od::json_type::object: {
      if (depth >= kMaxJsonDepth) return kTooDeep;
      od::object object;
      if (auto e = source.get_object().get(object)) return e;
      return readObject(object, out, depth + 1);
    }
    case od::json_type::string: {
      std::string_view text;
      if (auto e = source.get_string().get(text)) return e;
      out = std::string(text);
      return simdjson::SUCCESS;
    }
    case od::json_type::number:
      return readNumber(source, out);
    case od::json_type::boolean: {
      bool b = false;
      if (auto e = source.get_bool().get(b)) return e;
      out = b;
      return simdjson::SUCCESS;
    }
    case od::json_type::null: {
      bool null = false;
      if (auto e = source.is_null().get(null)) return e;
      if (!null) return simdjson::N_ATOM_ERROR;
      out = nullptr;
      return simdjson::SUCCESS;
    }
  }
  return simdjson::TAPE_ERROR;
}

std::string describe(simdjson::error_code e) {
  switch (e) {
    case kTooDeep:
      return refusalReason(JsonRefusal::too_deep);
    case kTrailing:
      return refusalReason(JsonRefusal::trailing_text);
    case simdjson::NUMBER_ERROR:
      return refusalReason(JsonRefusal::number);
    case simdjson::UTF8_ERROR:
      return refusalReason(JsonRefusal::not_utf8);
    case simdjson::STRING_ERROR:
    case simdjson::UNCLOSED_STRING:
    case simdjson::UNESCAPED_CHARS:
      return refusalReason(JsonRefusal::text);
    case simdjson::EMPTY:
      return refusalReason(JsonRefusal::no_value);
    default:
      return refusalReason(JsonRefusal::malformed);
  }
}

}  // namespace

bool readJson(std::string_view text, Json& out, std::string& error) {
  od::document document;
  simdjson::error_code e = LineParser::local().iterate(text).get(document);
  if (!e) e = readValue(document, out, 0);
  if (!e && !consumed(document)) e = kTrailing;
  if (e) error = describe(e);
  return !e;
}

}  // namespace cli
