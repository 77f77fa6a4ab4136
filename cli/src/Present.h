// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "app/Analysis.h"
#include "app/JsonSurface.h"

namespace cli {

/// A number as people read it: shortest form, no ".0" on whole values.
std::string number(const app::Json& value);

/// Prints label–value rows with the values lined up.
void printRows(std::initializer_list<std::pair<std::string_view, std::string>> rows);

/// Prints a failure of `command` to standard error as "lcr-accuracy-cli: COMMAND: MESSAGE".
void printFailure(std::string_view command, std::string_view message);

/// The failure record of `calculation`: every figure reads "undefined".
bool isFailureRecord(const app::Json& result);

/// Prints a result for people; answers the exit status.
using Printer = std::function<int(const app::Json& result)>;

/// Calls operation `op` with `args` and prints its result: as compact JSON when `json`, else with
/// `print`. A failed call is printed to standard error with status 1; so is the failure record as
/// JSON. `status`, when given, answers the exit status of a result printed either way (`print`'s
/// own failure status comes first).
int runSingle(std::string_view command, std::string_view op, const app::Json& args, bool json,
              const Printer& print, const Printer& status = {});

// The human form of each subcommand's result.

/// "Settings: model QUORIN, source impedance 100R, ..." for every setting but `skip` (the part's
/// own impedance, say), so that a printed answer says what it assumed.
void printSettings(const app::Settings& settings, std::string_view skip = "");

/// The verdict, the seven figures and, unless guaranteed, the reasons.
void printAssessment(const app::Assessment& assessment);
/// How the figures came about, step by step with the numbers that multiply out to them.
void printBreakdown(const app::Breakdown& breakdown, double impedance);
int printReactance(const app::Json& ohms);
int printLimits(const app::Json& limits, const std::string& unit);
int printAccuracy(const app::Json& pair);
int printValidity(const app::Json& valid);
int printVoltageRange(const app::Json& row);
int printSweepLimits(const app::Json& pair);
int printRange(const app::Json& value);

}  // namespace cli
