// SPDX-License-Identifier: MIT
#pragma once

#include <CLI/CLI.hpp>
#include <functional>

#include "Options.h"

namespace cli {

// One registration function per subcommand. Each adds its subcommand to `app` with options it
// owns, and sets `action` when the subcommand is chosen.
void addCalcCommand(CLI::App& app, Action& action);
void addReactanceCommand(CLI::App& app, Action& action);
void addLimitsCommand(CLI::App& app, Action& action);
void addEvaluateCommand(CLI::App& app, Action& action);
void addCheckCommand(CLI::App& app, Action& action);
void addVoltageRangeCommand(CLI::App& app, Action& action);
void addSweepLimitsCommand(CLI::App& app, Action& action);
void addRangeCommand(CLI::App& app, Action& action);
void addBatchCommand(CLI::App& app, Action& action);
void addSchemaCommand(CLI::App& app, Action& action);
void addGridCommand(CLI::App& app, Action& action);
void addSweepCommand(CLI::App& app, Action& action);
void addComponentCommand(CLI::App& app, Action& action);
void addBudgetCommand(CLI::App& app, Action& action);
void addSpanCommand(CLI::App& app, Action& action);
void addAnnotateCommand(CLI::App& app, Action& action);
void addLotCommand(CLI::App& app, Action& action);
void addAdviseCommand(CLI::App& app, Action& action);

/// The options of a part on `sub` (-C, -L, -z, --circuit, --phase, -D, -Q); the function
/// answers the part's JSON object, and throws CLI::RequiredError where no value was given.
std::function<app::Json()> addPartOptions(CLI::App* sub);

/// How a part was measured, beside its value (--circuit and one of --phase, -D, -Q), on `sub`;
/// the function writes them into a part's JSON object ("circuit", and "phase", "d" or "q").
std::function<void(app::Json&)> addMeasurementOptions(CLI::App* sub);

}  // namespace cli
