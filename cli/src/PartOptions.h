// SPDX-License-Identifier: MIT
// The options of a part, for the commands that analyse one (component, advise, budget).
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "Options.h"
#include "app/Component.h"

namespace cli {

/// A kind of value a part is given in, with the option's unit spellings.
struct ValueKind {
  std::string_view quantity;
  std::string_view unit;  ///< the one named in messages and in the part
  std::span<const std::string_view> units;
};
inline constexpr ValueKind kCapacitance{"capacitance", "F", units::kFarad};
inline constexpr ValueKind kInductance{"inductance", "H", units::kHenry};
inline constexpr ValueKind kImpedance{"impedance", "\u03a9", units::kOhm};

/// The kind of value of a part the options made.
const ValueKind& valueKindOf(const app::ComponentPart& part);

/// "a capacitance", "an inductance", "an impedance".
std::string withArticle(std::string_view quantity);

/// Why `text` is no value of `kind` ("" when it is one), `what` naming what it was given for: a
/// quantity of another kind ("4.7uH" for a capacitance) names the unit it should have.
std::string valueError(std::string_view text, const ValueKind& kind, std::string_view what);

/// The options of a part on `sub` (-C, -L, -z and those of addMeasurementOptions); the function
/// answers the part, and throws CLI::RequiredError where no value was given.
std::function<app::ComponentPart()> addPartOptions(CLI::App* sub);

/// How a part was measured, beside its value (--circuit and one of --phase, -D, -Q), on `sub`;
/// the function writes them into a part.
std::function<void(app::ComponentPart&)> addMeasurementOptions(CLI::App* sub);

}  // namespace cli
