// SPDX-License-Identifier: MIT
#include "app/Description.h"

#include <fmt/format.h>

#include <limits>

namespace app {

// Moves settings between their plain and their given form by walking the table kSettings, whose
// member pointers say where each value lives, and words the refusal of a number below its minimum.
// Choices travel as text and the rest as numbers, in slots indexed by the setting's enum value.
// The calculation takes the given form directly.
std::optional<std::string> refusal(const SettingInfo& setting, double value) {
  const bool below = setting.min_included ? value < setting.min : value <= setting.min;
  if (setting.kind != SettingKind::number || !below) return std::nullopt;
  return fmt::format(fmt::runtime(setting.below_min), value, setting.min);
}

void GivenSettings::setDefault(const SettingInfo& setting) noexcept {
  const auto i = static_cast<std::size_t>(setting.setting);
  if (setting.kind == SettingKind::choice) {
    texts[i] = setting.default_text;
  } else {
    numbers[i] = Numeric(setting.default_number);
  }
}

GivenSettings GivenSettings::of(const Settings& s) noexcept {
  GivenSettings given;
  for (const SettingInfo& info : kSettings) {
    const auto i = static_cast<std::size_t>(info.setting);
    if (info.kind == SettingKind::choice) {
      given.texts[i] = s.*info.text;
    } else {
      given.numbers[i] = Numeric(s.*info.number);
    }
  }
  return given;
}

Settings settingsOf(const GivenSettings& given) {
  Settings s;
  for (const SettingInfo& info : kSettings) {
    if (info.kind == SettingKind::choice) {
      s.*info.text = std::string(given.text(info.setting));
    } else if (!given.number(info.setting).toDouble(s.*info.number)) {
      // A number that cannot be read becomes NaN instead of stopping the conversion, so callers
      // have to test for it.
      s.*info.number = std::numeric_limits<double>::quiet_NaN();
    }
  }
  return s;
}

CalculationResult calculate(const Api& api, const GivenSettings& g) noexcept {
  // The service's contract: its ten settings, positional.
  return api.calculation(g.text(Setting::device), g.text(Setting::src_imp), g.number(Setting::imp),
                         g.number(Setting::freq), g.number(Setting::test_volt),
                         g.text(Setting::speed), g.text(Setting::cable), g.text(Setting::bias),
                         g.text(Setting::mode), g.number(Setting::temperature));
}

}  // namespace app
