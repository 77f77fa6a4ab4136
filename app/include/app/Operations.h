// SPDX-License-Identifier: MIT
// The one table of the operations a caller reaches by name: the page's bridges, batch, the
// tool's commands and the Python module's help and stubs all read it, so that adding an
// operation is one row.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "app/JsonSurface.h"

namespace app {

/// One positional argument of an operation.
struct ArgumentInfo {
  std::string_view name = {};
  std::string_view help;    ///< what it takes, with its valid texts
  std::string_view schema;  ///< its JSON Schema as JSON text; "#/$defs/..." names a generated one
  bool optional = false;    ///< may be left out (trailing arguments only)
};

/// How an operation answers: a JSON value; JSON text its own writer writes row by row (the
/// annotation of a measured file); or binary data (the grid).
enum class AnswerForm { json, json_text, binary };

/// Where an operation is offered: to the page and batch, or to batch alone (the model's own
/// functions, which the page has no use for).
enum class Offered { everywhere, batch };

/// One row of the table.
struct OperationInfo {
  std::string_view name = {};
  std::string_view help = {};  ///< what it answers
  /// True when the arguments are the settings of a point themselves, as `calculation` takes
  /// them (then `arguments` is empty: kSettings describes them).
  bool takes_settings = false;
  std::span<const ArgumentInfo> arguments = {};
  std::string_view answer_schema = {};  ///< JSON Schema of the answer as JSON text (not binary)
  AnswerForm form = AnswerForm::json;
  Offered offered = Offered::everywhere;
  Json (*json)(const Api&, const Analysis&, const Json& args) = nullptr;  ///< the JSON form
  /// The json_text and binary forms: the answer encoded.
  std::string (*encoded)(const Analysis&, const Json& args) = nullptr;
  /// Optional for the JSON form: its text (jsonText of json's answer) written without a Json
  /// value, for an operation that the page calls by the thousand.
  std::string (*text)(const Api&, const Analysis&, const Json& args) = nullptr;
};

/// The operations, the service's five first, then those of Analysis, then the model's.
std::span<const OperationInfo> operations() noexcept;

/// The row named `name`, or nullptr.
const OperationInfo* findOperation(std::string_view name) noexcept;

/// Calls operation `op` with the positional arguments `args` (a JSON array) and answers its JSON
/// result. Throws CallError: the model's failures by their kind, "arguments" for an unknown
/// operation, a binary one, or arguments of the wrong count or form.
Json call(const Api& api, const Analysis& analysis, std::string_view op, const Json& args);

/// A JSON Schema (2020-12) of every operation's arguments and answer, and of a batch line
/// {"op", "args"}: the document validates a request line; "$defs" holds "NAME.arguments" and
/// "NAME.answer" for each operation, and "settings", "record" and "verdict" from the tables.
Json operationSchema();

/// An OpenAPI 3.1 description of the browser back-end's calls: `POST /api/NAME` for each
/// operation offered to the page, its body the arguments, its answers and errors, with the
/// schemas of operationSchema() as components.
Json operationOpenApi(std::string_view version);

/// The operations and their arguments in order, with their valid texts, for `batch --help`.
std::string operationHelp();

}  // namespace app
