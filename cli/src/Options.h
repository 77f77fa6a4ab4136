// SPDX-License-Identifier: MIT
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "app/JsonSurface.h"

namespace cli {

inline constexpr std::string_view kProgram = "lcr-accuracy-cli";
inline constexpr int kFailure = 1;
inline constexpr int kUsage = 2;

/// What a subcommand does once its options are read; answers the exit status.
using Action = std::function<int()>;

/// Unit spellings each numeric option accepts after its number and prefix.
namespace units {
inline constexpr std::string_view kOhm[] = {"Ohms", "ohms", "Ohm", "ohm", "\u03a9", "\u2126"};
inline constexpr std::string_view kHertz[] = {"Hz", "hz"};
inline constexpr std::string_view kVolt[] = {"V", "v"};
inline constexpr std::string_view kFarad[] = {"F"};
inline constexpr std::string_view kHenry[] = {"H"};
inline constexpr std::string_view kCelsius[] = {"\u00b0C", "degC", "C"};
inline constexpr std::string_view kDegree[] = {"\u00b0", "deg"};
inline constexpr std::string_view kByte[] = {"B"};
}  // namespace units

/// A numeric option read with parseQuantity; a text it cannot read is a usage error.
CLI::Option* addQuantity(CLI::App* app, const std::string& name, double& target,
                         const std::string& description, std::span<const std::string_view> units);

/// The ten settings of a calculation; the defaults are the page's.
struct Settings {
  std::string model = "QUORIN";
  std::string source = "100R";
  double impedance = 0;
  double frequency = 0;
  double level = 1;
  std::string speed = "medium";
  std::string cable = "0m";
  std::string bias = "Off";
  std::string mode = "AC";
  double temperature = 23;

  /// The arguments of `calculation`, in order.
  app::Json arguments() const;
};

/// Adds the ten settings as options of `app`; impedance and frequency are required unless
/// `pointRequired` is false (then they default to the page's 1 kΩ and 1 kHz).
void addSettings(CLI::App* app, Settings& s, bool pointRequired = true);

/// The "Example:" footer of a subcommand's help.
std::string footer(std::string_view example);

}  // namespace cli
