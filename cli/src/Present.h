// SPDX-License-Identifier: MIT
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "Options.h"
#include "app/Analysis.h"
#include "app/JsonSurface.h"
#include "calcmod/Voltage.h"

namespace cli {

/// A number as people read it: shortest form, no ".0" on whole values.
std::string number(double value);

/// Prints label–value rows with the values lined up.
void printRows(std::initializer_list<std::pair<std::string_view, std::string>> rows);

/// Prints a failure of `command` to standard error as "lcr-accuracy-cli: COMMAND: MESSAGE".
void printFailure(std::string_view command, std::string_view message);

/// Prints `value` as compact JSON through the one writer, on a line of its own.
void printJson(const app::Json& value);

/// An answer in the form the bridge and batch give it: its app::toJson, or the plain value.
template <typename T>
app::Json jsonOf(const T& answer) {
  if constexpr (requires { app::toJson(answer); }) {
    return app::toJson(answer);
  } else {
    return app::Json(answer);
  }
}

/// The answer of `call`, a typed call of the service or the model. A failure of the model (a
/// value, zero-division or key error) is printed for `command` to standard error, and answers
/// nothing.
template <typename Call>
auto answerOf(std::string_view command, Call&& call) -> std::optional<decltype(call())> {
  try {
    return app::translatingFailures(std::forward<Call>(call));
  } catch (const app::CallError& e) {
    printFailure(command, e.what());
    return std::nullopt;
  }
}

/// Runs `call` and prints its answer: as JSON (jsonOf) when `json`, else with `print`, which
/// answers the exit status. A failure is printed to standard error with status 1.
template <typename Call, typename Print>
int runTyped(std::string_view command, bool json, Call&& call, Print&& print) {
  const auto answer = answerOf(command, std::forward<Call>(call));
  if (!answer) return kFailure;
  if (json) {
    printJson(jsonOf(*answer));
    return 0;
  }
  return print(*answer);
}

// The human form of each subcommand's result.

/// "Settings: model QUORIN, source impedance 100R, ..." for every setting but `skip` (the part's
/// own impedance, say), so that a printed answer says what it assumed.
void printSettings(const app::Settings& settings, std::string_view skip = "");

/// The verdict, the seven figures and, unless guaranteed, the reasons.
void printAssessment(const app::Assessment& assessment);
/// How the figures came about, step by step with the numbers that multiply out to them.
void printBreakdown(const app::Breakdown& breakdown, double impedance);
int printReactance(double ohms);
int printLimits(const app::ComponentLimits& limits, const std::string& unit);
int printAccuracy(const std::pair<double, double>& pair);
int printValidity(bool valid);
/// The row, or "no voltage range" for none.
int printVoltageRange(const calcmod::VoltageRange* row);
int printSweepLimits(const std::pair<double, double>& pair);
int printRange(double ohms);
int printRange(const std::string& designation);

}  // namespace cli
