// SPDX-License-Identifier: MIT
// The one JSON writer of the program's answers.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace app {

using Json = nlohmann::ordered_json;

/// Appends `x` as a JSON number: the shortest text that reads back as the same double, whole
/// values with ".0" (20.0), exponent form below 1e-4 and from 1e16 on (5e-05, 1e+16); a value
/// that is not finite as null.
void writeJsonNumber(double x, std::string& out);

/// Appends a float (a grid's figure) as a JSON number: the shortest text that reads back as the
/// same float, in writeJsonNumber's forms; a value that is not finite as null.
void writeJsonNumber(float x, std::string& out);

/// The same text as writeJsonNumber for `x` rounded to `decimals` (0 to 15) digits, as the
/// record's figures are: written from the scaled integer, without the search for the shortest
/// digits. Any other `x` goes to writeJsonNumber.
void writeRoundedJsonNumber(double x, int decimals, std::string& out);

/// Appends `value` as compact JSON: numbers as writeJsonNumber (integers as integers), texts
/// with JSON's escapes, bytes that are not UTF-8 as U+FFFD, members in their order.
void writeJson(const Json& value, std::string& out);

/// Appends one flat JSON object member by member, with writeJson's texts and numbers, for records
/// written by the thousand where building a Json value for each would cost more than the rest:
/// `{"frequency":1000.0,"abs_acc":null,"verdict":"beyond_meaning"}`.
class JsonMembers {
 public:
  explicit JsonMembers(std::string& out) : out_(out) {}
  JsonMembers& number(std::string_view key, double x);
  JsonMembers& number(std::string_view key, float x);
  /// null when there is none.
  JsonMembers& number(std::string_view key, const std::optional<double>& x);
  /// As writeRoundedJsonNumber writes it.
  JsonMembers& rounded(std::string_view key, double x, int decimals);
  JsonMembers& integer(std::string_view key, std::uint64_t x);
  JsonMembers& text(std::string_view key, std::string_view value);
  JsonMembers& texts(std::string_view key, std::span<const std::string> values);
  JsonMembers& null(std::string_view key);
  JsonMembers& value(std::string_view key, const Json& value);
  /// Writes the key alone; the caller appends its value to the text answered with another of
  /// the writer's functions.
  std::string& member(std::string_view key) {
    // Inline, so that a literal key is as cheap as the literal text of it was.
    if (plainKey(key)) {
      out_.append(open_ ? ",\"" : "{\"", 2).append(key).append("\":", 2);
    } else {
      out_ += open_ ? ',' : '{';
      escapedKey(key);
    }
    open_ = true;
    return out_;
  }
  /// Ends the object ("{}" when it has no member).
  void close();

 private:
  static constexpr bool plainKey(std::string_view key) noexcept {
    for (char c : key) {
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f ||
          c == '"' || c == '\\')
        return false;
    }
    return true;
  }
  void escapedKey(std::string_view key);

  std::string& out_;
  bool open_ = false;
};

/// `value` as compact JSON text, as writeJson writes it.
std::string jsonText(const Json& value);

}  // namespace app
