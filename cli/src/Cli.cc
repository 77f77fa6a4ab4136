// SPDX-License-Identifier: MIT
#include "Cli.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <spdlog/cfg/env.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "Commands.h"
#include "Completions.h"
#include "Present.h"
#include "Suggest.h"
#include "calcmod/Diagnostics.h"

#ifndef LCR_VERSION
#define LCR_VERSION "unknown"
#endif

namespace cli {
namespace {

// Joins the line and its newline first, so that both leave in one fwrite call. The length is
// passed along because a string_view need not end in a NUL.
void printToStderr(std::string_view line) {
  std::string whole(line);
  whole += '\n';
  std::fwrite(whole.data(), 1, whole.size(), stderr);
}

// Debug lines and printed lines go to standard error, so that standard output stays data.
void setUpDiagnostics() {
  auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
  spdlog::set_default_logger(std::make_shared<spdlog::logger>("", std::move(sink)));
  // Takes the levels from SPDLOG_LEVEL. It comes after set_default_logger because the levels are
  // applied to the loggers registered at that moment.
  spdlog::cfg::load_env_levels();
  calcmod::setPrintSink(&printToStderr);
}

// The empty filter makes CLI11 list all registered subcommands; get_subcommands() without an
// argument lists the parsed ones.
std::vector<std::string> subcommandNames(const CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::App* sub : app.get_subcommands({})) names.push_back(sub->get_name());
  return names;
}

// CLI11 says "A subcommand is required" for a misspelt one; name it, and the one meant.
std::optional<std::string> unknownSubcommand(const CLI::App& app, int argc, char** argv) {
  // Works on the raw arguments, before CLI11 has parsed them. The first word without a leading
  // dash is taken for the subcommand, so in `-v calk` the flag is skipped and "calk" is looked up.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") break;
    if (arg.starts_with('-')) {
      if (arg == "--completion") ++i;  // its value is no subcommand
      continue;
    }
    const std::vector<std::string> names = subcommandNames(app);
    // A known name ends the scan: the words after it belong to that subcommand and may be plain
    // values.
    if (std::find(names.begin(), names.end(), arg) != names.end()) break;
    if (const auto suggestion = nearest(arg, names)) {
      return fmt::format("unknown subcommand \"{}\"; did you mean \"{}\"?", arg, *suggestion);
    }
    return fmt::format("unknown subcommand \"{}\"; the subcommands are {}", arg,
                       fmt::join(names, ", "));
  }
  return std::nullopt;
}

// The option names a mistyped option may have meant: the subcommand's and the tool's own.
std::vector<std::string> optionNames(const CLI::App& app) {
  std::vector<std::string> names;
  // Falls back to the tool itself when no subcommand was parsed; its names then enter the list
  // twice, which does not change what can be suggested.
  const CLI::App* parsed = &app;
  for (const CLI::App* sub : app.get_subcommands({})) {
    if (sub->parsed()) parsed = sub;
  }
  for (const CLI::App* owner : {parsed, &app}) {
    for (const CLI::Option* option : owner->get_options()) {
      // CLI11 keeps long names without their dashes; they are put back so that the names compare
      // with what the user typed.
      for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    }
  }
  return names;
}

// "did you mean" for each unexpected argument that looks like a long option.
void suggestOptions(const CLI::App& app) {
  const std::vector<std::string> names = optionNames(app);
  for (const std::string& arg : app.remaining(true)) {
    if (!arg.starts_with("--") || arg.size() < 3) continue;
    // Cuts off an attached value, so `--freqency=10k` is looked up as `--freqency`. Without "="
    // find gives npos and the whole argument stays.
    const std::string name = arg.substr(0, arg.find('='));
    if (const auto suggestion = nearest(name, names)) {
      std::fprintf(stderr, "%s: unknown option \"%s\"; did you mean \"%s\"?\n", kProgram.data(),
                   name.c_str(), suggestion->c_str());
    }
  }
}

}  // namespace

int run(int argc, char** argv) {
  setUpDiagnostics();
  // Full buffering with 64 KiB (1 << 16 = 65536 bytes). setvbuf has to come before the first
  // output to the stream.
  std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);

  CLI::App app{"Accuracy of the PELKAR and QUORIN LCR meters, for scripts and test automation.",
               std::string(kProgram)};
  app.set_version_flag("--version", std::string(kProgram) + " " + LCR_VERSION);
  app.require_subcommand(1);
  // Lets the tool's own options, such as --verbose, follow the subcommand. Subcommands inherit
  // this setting when they are created, so it must stay above the add...Command calls.
  app.fallthrough();
  bool verbose = false;
  app.add_flag("-v,--verbose", verbose, "Show the model's debug lines on standard error");
  app.footer(footer("lcr-accuracy-cli calc --impedance 500 --frequency 10k"));

  // The subcommand callbacks hold a reference to this variable and fill it during parse; the work
  // itself starts after parsing, once --verbose has taken effect.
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
  addSchemaCommand(app, action);
  addCompletionOption(app);
  addComponentCommand(app, action);
  addBudgetCommand(app, action);
  addAnnotateCommand(app, action);
  addLotCommand(app, action);
  addGridCommand(app, action);
  addSweepCommand(app, action);
  addSpanCommand(app, action);
  addAdviseCommand(app, action);

  if (const auto unknown = unknownSubcommand(app, argc, argv)) {
    std::fprintf(stderr, "%s: %s\nRun with --help for more information.\n", kProgram.data(),
                 unknown->c_str());
    return kUsage;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // exit() prints the help, the version or the error. It gives 0 for --help and --version; the
    // other codes of CLI11 are folded into kUsage.
    const int code = app.exit(e);
    if (dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr) suggestOptions(app);
    return code == 0 ? 0 : kUsage;
  }
  if (verbose) spdlog::set_level(spdlog::level::debug);
  if (!action) return kUsage;
  // The handler below may call front() because require_subcommand(1) has made sure that a parsed
  // subcommand exists.
  try {
    return action();
  } catch (const std::bad_alloc&) {
    // Under an address-space limit, say so rather than end by SIGABRT with nothing written.
    printFailure(app.get_subcommands().front()->get_name(), "not enough memory");
    return kFailure;
  }
}

}  // namespace cli
