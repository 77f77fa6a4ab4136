// SPDX-License-Identifier: MIT
#include "JsonLines.h"

#include <fmt/format.h>

#include <string>
#include <string_view>

#include "JsonText.h"
#include "app/JsonSurface.h"
#include "app/JsonWriter.h"
#include "app/Operations.h"

namespace cli {
namespace {

using app::Json;

// `{"error":{"kind":KIND,"message":TEXT}}` and its line break.
void appendError(std::string_view kind, const std::string& message, std::string& out) {
  Json error = Json::object();
  error["kind"] = kind;
  error["message"] = message;
  app::JsonMembers(out).value("error", error).close();
  out += '\n';
}

std::string_view trimmed(std::string_view text) {
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

// `{"result":RECORD}` and its line break, the record as app::toJson and the one writer give it.
void appendCalculation(const app::CalculationResult& r, std::string& out) {
  app::JsonMembers line(out);
  app::writeRecordJson(r, line.member("result"));
  line.close();
  out += '\n';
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
    const Json result = app::call(api, app::Analysis{}, op->get_ref<const std::string&>(), *args);
    app::JsonMembers(out).value("result", result).close();
    out += '\n';
  } catch (const app::CallError& e) {
    const bool callersForm = e.kind() == app::ErrorKind::arguments;
    appendError(app::toString(e.kind()), callersForm ? where() + e.what() : e.what(), out);
  }
}

}  // namespace cli
