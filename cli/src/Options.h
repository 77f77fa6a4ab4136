// SPDX-License-Identifier: MIT
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "app/Description.h"
#include "app/JsonSurface.h"

namespace cli {

inline constexpr std::string_view kProgram = "lcr-accuracy-cli";
// Exit statuses. 0: the answer was given and meets what was asked.
inline constexpr int kFailure = 1;  ///< the operation failed, or no accuracy statement
inline constexpr int kUsage = 2;
/// Answered, but not as required: a verdict other than guaranteed under `--require guaranteed`,
/// or a point `check` finds not valid.
inline constexpr int kNotMet = 3;

/// The exit statuses as `--help` and the README state them.
inline constexpr std::string_view kExitStatuses =
    "Exit status:\n"
    "  0  the answer, and the verdict is guaranteed or no verdict was required\n"
    "  1  the operation failed, or there is no accuracy statement for the point\n"
    "  2  a usage error\n"
    "  3  answered, but not as required: a verdict other than guaranteed under\n"
    "     --require guaranteed, or a point check finds not valid";

/// What a subcommand does once its options are read; answers the exit status.
using Action = std::function<int()>;

/// Unit spellings each numeric option accepts after its number and prefix.
namespace units {
inline constexpr std::span<const std::string_view> kOhm = app::units::ohm.spellings;
inline constexpr std::span<const std::string_view> kHertz = app::units::hertz.spellings;
inline constexpr std::span<const std::string_view> kVolt = app::units::volt.spellings;
inline constexpr std::span<const std::string_view> kFarad = app::units::farad.spellings;
inline constexpr std::span<const std::string_view> kHenry = app::units::henry.spellings;
inline constexpr std::span<const std::string_view> kCelsius = app::units::celsius.spellings;
inline constexpr std::span<const std::string_view> kDegree = app::units::degree.spellings;
inline constexpr std::string_view kByte[] = {"B"};
}  // namespace units

/// A numeric option read with parseQuantity; a text it cannot read is a usage error.
CLI::Option* addQuantity(CLI::App* app, const std::string& name, double& target,
                         const std::string& description, std::span<const std::string_view> units);

/// The settings of a point as the tool reads them: the service's, with the page's defaults.
using Settings = app::Settings;

/// The settings' wire names in the table's order, joined by `separator`.
std::string settingNames(std::string_view separator);

/// Adds an option per setting of the point's table to `app`; those the table marks required
/// (impedance and frequency) are required unless `pointRequired` is false (then they keep the
/// page's defaults, 1 kΩ and 1 kHz).
void addSettings(CLI::App* app, Settings& s, bool pointRequired = true);

/// `--json`: the answer as JSON, as batch gives it.
void addJsonFlag(CLI::App* app, bool& json);

/// `--require`: the verdict a point must have for exit status 0 (only "guaranteed" for now).
void addRequireOption(CLI::App* app, std::string& required);

/// The exit status of an answer with `verdict` under `--require` `required` ("" when not given):
/// kFailure for no accuracy statement, kNotMet for a verdict short of the one required.
int verdictStatus(app::Verdict verdict, const std::string& required);

/// The "Example:" footer of a subcommand's help.
std::string footer(std::string_view example);

}  // namespace cli
