// SPDX-License-Identifier: MIT
#pragma once

#include <CLI/CLI.hpp>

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

}  // namespace cli
