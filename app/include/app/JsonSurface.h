// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "app/Analysis.h"
#include "app/Api.h"
#include "app/Component.h"
#include "app/JsonWriter.h"
#include "app/Spans.h"
#include "calcmod/Errors.h"

namespace calcmod {
struct VoltageRange;
}

namespace app {

/// Why a call through the JSON surface failed.
enum class ErrorKind {
  value,          ///< a value error of the model or the service
  zero_division,  ///< a zero divisor
  missing_key,    ///< a text that is not a key of a factor map
  arguments,      ///< unknown operation, wrong argument count or form
};

/// The wire name of a kind: "value", "zero_division", "missing_key", "arguments".
std::string_view toString(ErrorKind kind) noexcept;

/// A failed call: its kind and message.
class CallError : public std::runtime_error {
 public:
  CallError(ErrorKind kind, const std::string& message)
      : std::runtime_error(message), kind_(kind) {}
  ErrorKind kind() const noexcept { return kind_; }

 private:
  ErrorKind kind_;
};

/// How a JSON reader takes the settings of a point: the one place of its leniency.
enum class SettingsForm {
  /// As `calculation` takes them: a choice that is not a text is read as its JSON text (which
  /// matches no choice) and a number that is neither a number nor a numeric text never converts.
  lenient,
  /// As the newer operations take them: a choice must be a text and a number a number or a
  /// numeric text; anything else is an `arguments` error naming the setting.
  strict,
};

/// Reads the settings of a point from the JSON array `array` (in the order of kSettings), for
/// operation `op`. The texts view `array`, or `storage` for a value read as its JSON text.
/// Throws CallError (arguments) for a wrong count, and in the strict form for a wrong type.
GivenSettings readSettings(std::string_view op, const Json& array, SettingsForm form,
                           std::array<std::string, kSettingCount>& storage);

/// Deepest nesting of arrays and objects that an argument list may have; deeper lists are an
/// `arguments` error before anything reads them.
inline constexpr std::size_t kMaxArgumentDepth = 32;

/// The settings of a point from their JSON array, for operation `op`, read leniently (a setting
/// no number reads from is NaN, which the assessment answers as `outside`). Throws
/// ComponentInputError, and CallError (arguments) for a wrong count.
Settings readPointSettings(const Json& settings, std::string_view op);
/// A part from its JSON object {value, unit, circuit, phase, d, q}. Throws ComponentInputError.
ComponentPart readComponentPart(const Json& part);

/// The JSON form of an analysis; `unit` is the part's unit, for the tolerance's numbers.
Json toJson(const ComponentAnalysis& analysis, std::string_view unit);

/// `component(settings, part, tolerance)` of `analysis` from its JSON arguments
/// (ComponentJson.cc).
Json callComponent(const Analysis& analysis, const Json& args);

/// `budget(settings, part, rows, options)` of `analysis` from its JSON arguments (Budget.cc).
Json callBudget(const Analysis& analysis, const Json& args);

/// `advise(settings, part, target, frequency, pins)` of `analysis` from its JSON arguments
/// (Advice.cc).
Json callAdvise(const Analysis& analysis, const Json& args);

/// An encoded answer: JSON text, or binary data (the grid).
struct Answer {
  std::string bytes;
  bool binary = false;
};

/// Answers an operation the page is offered (app/Operations.h) by name, encoded: JSON text
/// through the one writer (shortest numbers), or the grid's binary form. Throws CallError on
/// failure.
Answer answer(const Api& api, const Analysis& analysis, std::string_view op, const Json& args);

/// The request of `grid(settings, x, y, figures)` from its JSON arguments. Throws CallError
/// (arguments) naming what is wrong.
GridRequest gridRequest(const Json& args);

/// `spans(settings, path, figure, limit)` of `analysis` from its JSON arguments (SpansJson.cc).
Json callSpans(const Analysis& analysis, const Json& args);

/// The JSON form of spans: pieces, within and borders.
Json toJson(const Spans& spans);

/// The JSON form of an assessment: verdict, reasons, permitted_level, result, breakdown.
Json toJson(const Assessment& assessment);

/// Throws CallError (arguments) unless `args` is a JSON array.
void requireArray(std::string_view op, const Json& args);

/// Throws CallError (arguments) when `args` nests deeper than kMaxArgumentDepth.
void requireShallow(std::string_view op, const Json& args);

/// Answers `call()`, with the model's failures turned into CallError of their kind: value,
/// zero_division or missing_key. For callers that offer operations beside the five.
template <typename Call>
auto translatingFailures(Call&& call) {
  try {
    return std::forward<Call>(call)();
  } catch (const calcmod::ZeroDivisionError& e) {
    throw CallError(ErrorKind::zero_division, e.what());
  } catch (const calcmod::KeyError& e) {
    throw CallError(ErrorKind::missing_key, e.what());
  } catch (const calcmod::ValueError& e) {
    throw CallError(ErrorKind::value, e.what());
  }
}

/// The error object the bridges send for a failure: {"kind": ..., "message": ...}.
Json errorObject(const CallError& error);

/// The description of a point as data: {"settings": [{name, label, defaultText, kind, choices
/// | unit, spellings, default, min, minExclusive, belowMin}], "figures": [{name, unit, decimals,
/// meaning}], "verdicts": [{name, title, words}]}, each in its table's order.
Json describe();

/// The page's form of a calculation result.
Json toJson(const CalculationResult& result);

/// The JSON form of capacitance or inductance limits: {lower, upper}.
Json toJson(const ComponentLimits& limits);

/// The JSON form of a voltage range row: {name, imp_l, imp_h, freq_l, freq_h, voltage_l,
/// voltage_h, guaranteed} (no row is null).
Json toJson(const calcmod::VoltageRange& row);

/// A pair of the model's figures unchanged. Throws calcmod::ValueError when one is not finite:
/// JSON has no infinity, and a failure beats a null in place of a number.
std::pair<double, double> finitePair(const std::pair<double, double>& pair);

/// The JSON form of a pair of the model's figures, [first, second]; throws as finitePair.
Json toJson(const std::pair<double, double>& pair);

/// Appends the text of writeJson(toJson(result)) without building the Json value, for the batch's
/// millions of records: the keys written once, the numbers from their rounded integers.
void writeRecordJson(const CalculationResult& result, std::string& out);

}  // namespace app
