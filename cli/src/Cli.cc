// SPDX-License-Identifier: MIT
#include "Cli.h"

#include <spdlog/cfg/env.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "Commands.h"
#include "Completions.h"
#include "Present.h"
#include "calcmod/Diagnostics.h"

#ifndef LCR_VERSION
#define LCR_VERSION "unknown"
#endif

namespace cli {
namespace {

void printToStderr(std::string_view line) {
  std::string whole(line);
  whole += '\n';
  std::fwrite(whole.data(), 1, whole.size(), stderr);
}

// Debug lines and printed lines go to standard error, so that standard output stays data.
void setUpDiagnostics() {
  auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
  spdlog::set_default_logger(std::make_shared<spdlog::logger>("", std::move(sink)));
  spdlog::cfg::load_env_levels();
  calcmod::setPrintSink(&printToStderr);
}

}  // namespace

int run(int argc, char** argv) {
  setUpDiagnostics();
  std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);

  CLI::App app{"Accuracy of the PELKAR and QUORIN LCR meters, for scripts and test automation.",
               std::string(kProgram)};
  app.set_version_flag("--version", std::string(kProgram) + " " + LCR_VERSION);
  app.require_subcommand(1);
  app.fallthrough();
  bool verbose = false;
  app.add_flag("-v,--verbose", verbose, "Show the model's debug lines on standard error");
  app.footer(footer("lcr-accuracy-cli calc --impedance 500 --frequency 10k"));

  Action action;
  addCalcCommand(app, action);
  addReactanceCommand(app, action);
  addLimitsCommand(app, action);
  addEvaluateCommand(app, action);
  addCheckCommand(app, action);
  addVoltageRangeCommand(app, action);
  addSweepLimitsCommand(app, action);
  addRangeCommand(app, action);
  addBatchCommand(app, action);
  addCompletionOption(app);
  addComponentCommand(app, action);
  addBudgetCommand(app, action);
  addAnnotateCommand(app, action);
  addLotCommand(app, action);
  addGridCommand(app, action);
  addSweepCommand(app, action);
  addSpanCommand(app, action);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return code == 0 ? 0 : kUsage;
  }
  if (verbose) spdlog::set_level(spdlog::level::debug);
  if (!action) return kUsage;
  try {
    return action();
  } catch (const std::bad_alloc&) {
    // Under an address-space limit, say so rather than end by SIGABRT with nothing written.
    printFailure(app.get_subcommands().front()->get_name(), "not enough memory");
    return kFailure;
  }
}

}  // namespace cli
