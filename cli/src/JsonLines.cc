// SPDX-License-Identifier: MIT
#include "JsonLines.h"

#include <fmt/format.h>

#include <array>
#include <string>
#include <string_view>

#include "JsonText.h"
#include "Operations.h"
#include "app/JsonSurface.h"
#include "app/JsonWriter.h"
#include "app/ResultFields.h"

namespace cli {
namespace {

using app::Json;

void appendError(std::string_view kind, const std::string& message, std::string& out) {
  Json error = Json::object();
  error["kind"] = kind;
  error["message"] = message;
  out += R"({"error":)";
  app::writeJson(error, out);
  out += "}\n";
}

std::string_view trimmed(std::string_view text) {
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

// The texts around the record's numbers, from the field table: `{"result":{"imp_acc":`,
// `,"abs_acc":`, ...; and the whole line of the failure record.
struct RecordTexts {
  std::array<std::string, app::kFieldCount> keys;
  std::string undefined;

  RecordTexts() {
    char separator = '{';
    for (const app::FieldInfo& f : app::kResultFields) {
      std::string& key = keys[static_cast<std::size_t>(f.field)];
      if (separator == '{') key = R"({"result":)";
      key.append(1, separator).append(1, '"').append(f.name).append("\":");
      separator = ',';
      undefined.append(key).append(R"("undefined")");
    }
    undefined += "}}\n";
  }
};

// The record of a calculation, as app::toJson and the one writer give it.
void appendCalculation(const app::CalculationResult& r, std::string& out) {
  static const RecordTexts texts;
  if (!r.defined) {
    out += texts.undefined;
    return;
  }
  for (const app::FieldInfo& f : app::kResultFields) {
    out += texts.keys[static_cast<std::size_t>(f.field)];
    app::writeRoundedJsonNumber(r.*f.member, f.decimals, out);
  }
  out += "}}\n";
}

}  // namespace

void answerJsonLine(const app::Api& api, const Record& line, std::size_t maxLength,
                    std::string& out) {
  // Only failures name the line; a line that is answered pays nothing for it.
  const auto where = [&line] { return fmt::format("line {}: ", line.number); };
  if (line.tooLong) {
    return appendError("input", where() + fmt::format("longer than {} bytes", maxLength), out);
  }
  const std::string_view text = trimmed(line.text);
  if (text.empty()) return appendError("input", where() + "empty line", out);
  // Nearly every line of a large batch is a calculation of plain settings: answered without
  // building JSON values, with the same call and the same record as the JSON surface makes.
  if (CalculationRequest c; readCalculationRequest(text, c)) {
    return appendCalculation(api.calculation(c.device, c.src_imp, c.imp, c.freq, c.test_volt,
                                             c.speed, c.cable, c.bias, c.mode, c.temperature),
                             out);
  }
  Json request;
  if (std::string error; !readJson(text, request, error)) {
    return appendError("input", where() + "not valid JSON: " + error, out);
  }
  const auto op = request.is_object() ? request.find("op") : request.end();
  const auto args = request.is_object() ? request.find("args") : request.end();
  if (op == request.end() || !op->is_string() || args == request.end() || !args->is_array()) {
    return appendError("input", where() + R"(expected {"op": NAME, "args": [ARGUMENTS]})", out);
  }
  try {
    const Json result = callAny(api, op->get_ref<const std::string&>(), *args);
    out += R"({"result":)";
    app::writeJson(result, out);
    out += "}\n";
  } catch (const app::CallError& e) {
    const bool callersForm = e.kind() == app::ErrorKind::arguments;
    appendError(app::toString(e.kind()), callersForm ? where() + e.what() : e.what(), out);
  }
}

}  // namespace cli
