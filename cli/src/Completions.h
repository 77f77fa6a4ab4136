// SPDX-License-Identifier: MIT
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <string_view>

namespace cli {

/// The completion script for `shell` ("bash", "zsh" or "fish") of the command tree of `app`:
/// its subcommands, their options (the choices of each option that has them) and files where a
/// subcommand takes a file.
std::string completionScript(const CLI::App& app, std::string_view shell);

/// Adds the hidden option `--completion SHELL`, which prints that script and exits; the build
/// writes the installed scripts with it.
void addCompletionOption(CLI::App& app);

}  // namespace cli
