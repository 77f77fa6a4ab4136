// SPDX-License-Identifier: MIT
// The one description of a measurement point: its settings (Settings.def), its units and its
// verdicts. The records, the JSON readers, the tool's options and CSV columns, the Python
// signatures and the page's types iterate these tables instead of listing the settings again.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/Api.h"
#include "calcmod/Terms.h"

namespace app {

// --- units ------------------------------------------------------------------------------------

/// A unit a quantity is written in: its symbol, its name in help texts, and every spelling a
/// reader accepts after a number and its prefix (the symbol first; a spelling that ends another
/// comes after it, since readers take the first that ends the text).
struct UnitInfo {
  std::string_view symbol;
  std::string_view name;
  std::span<const std::string_view> spellings;
};

namespace units {
inline constexpr std::string_view kOhmSpellings[] = {"\u03a9", "\u2126", "ohm",
                                                     "ohms",   "Ohm",    "Ohms"};
inline constexpr std::string_view kHertzSpellings[] = {"Hz", "hz"};
inline constexpr std::string_view kVoltSpellings[] = {"V", "v"};
inline constexpr std::string_view kCelsiusSpellings[] = {"\u00b0C", "degC", "C"};
inline constexpr std::string_view kFaradSpellings[] = {"F"};
inline constexpr std::string_view kHenrySpellings[] = {"H"};
inline constexpr std::string_view kDegreeSpellings[] = {"\u00b0", "deg"};

inline constexpr UnitInfo ohm{"\u03a9", "ohms", kOhmSpellings};
inline constexpr UnitInfo hertz{"Hz", "hertz", kHertzSpellings};
inline constexpr UnitInfo volt{"V", "volts", kVoltSpellings};
inline constexpr UnitInfo celsius{"\u00b0C", "degrees Celsius", kCelsiusSpellings};
inline constexpr UnitInfo farad{"F", "farads", kFaradSpellings};
inline constexpr UnitInfo henry{"H", "henries", kHenrySpellings};
inline constexpr UnitInfo degree{"\u00b0", "degrees", kDegreeSpellings};
}  // namespace units

// --- settings ---------------------------------------------------------------------------------

/// A setting of a point, in the order `calculation` takes them.
enum class Setting : std::uint8_t {
#define LCR_CHOICE(name, ...) name,
#define LCR_NUMBER(name, ...) name,
#include "app/Settings.def"
#undef LCR_CHOICE
#undef LCR_NUMBER
};

/// The settings of a point, converted: texts as given, numbers in base units. The defaults are
/// the page's.
struct Settings {
#define LCR_CHOICE(name, label, def, ...) std::string name = def;
#define LCR_NUMBER(name, label, unit, def, ...) double name = def;
#include "app/Settings.def"
#undef LCR_CHOICE
#undef LCR_NUMBER
};

/// A setting is one of a few texts, or a number in a unit.
enum class SettingKind : std::uint8_t { choice, number };

/// One row of the description of a point.
struct SettingInfo {
  Setting setting{};
  std::string_view name;   ///< wire name, CSV column and Python keyword: "src_imp"
  std::string_view label;  ///< in texts for the user: "source impedance"
  SettingKind kind = SettingKind::choice;
  std::span<const std::string_view> choices;  ///< choice: the texts it takes
  const UnitInfo* unit = nullptr;             ///< number: its unit
  std::string_view default_text;              ///< as a field or option shows it: "QUORIN", "1k"
  double default_number = 0;                  ///< number: the default in base units
  bool required = false;                      ///< the tool asks for it for one point
  std::string_view option;                    ///< the tool's option: "-z,--impedance"
  std::string_view help;                      ///< the option's help text
  double min = 0;                             ///< number: the least valid value
  bool min_included = true;                   ///< whether `min` itself is valid
  std::string_view below_min;                 ///< why a value below the span is refused
  std::string Settings::*text = nullptr;      ///< choice: where Settings keeps it
  double Settings::*number = nullptr;         ///< number: where Settings keeps it
};

namespace detail {
#define LCR_CHOICE(name, label, def, option, help, ...) \
  inline constexpr std::string_view name##_choices[] = {__VA_ARGS__};
#define LCR_NUMBER(...)
#include "app/Settings.def"
#undef LCR_CHOICE
#undef LCR_NUMBER
}  // namespace detail

// clang-format off
/// The settings of a point, in order.
inline constexpr SettingInfo kSettings[] = {
#define LCR_CHOICE(n, l, d, o, h, ...)                                                \
  {.setting = Setting::n, .name = #n, .label = l, .kind = SettingKind::choice,        \
   .choices = detail::n##_choices, .unit = nullptr, .default_text = d,                \
   .default_number = 0, .required = false, .option = o, .help = h, .min = 0,          \
   .min_included = true, .below_min = {}, .text = &Settings::n, .number = nullptr},
#define LCR_NUMBER(n, l, u, d, t, r, o, h, m, i, b)                                   \
  {.setting = Setting::n, .name = #n, .label = l, .kind = SettingKind::number,        \
   .choices = {}, .unit = &units::u, .default_text = t, .default_number = d,          \
   .required = r, .option = o, .help = h, .min = m, .min_included = i,                \
   .below_min = b, .text = nullptr, .number = &Settings::n},
#include "app/Settings.def"
#undef LCR_CHOICE
#undef LCR_NUMBER
};
// clang-format on
inline constexpr std::size_t kSettingCount = std::size(kSettings);

/// `calculation`'s contract takes the first ten settings. A setting after them is optional
/// wherever settings are read (a trailing argument, a CSV column, a Python keyword): left out,
/// it takes its default.
inline constexpr std::size_t kCalculationSettingCount = 10;
static_assert(kSettingCount >= kCalculationSettingCount);

/// Whether a reader may leave `setting` out.
constexpr bool optional(const SettingInfo& setting) noexcept {
  return static_cast<std::size_t>(setting.setting) >= kCalculationSettingCount;
}

/// The row of `setting`.
constexpr const SettingInfo& info(Setting setting) noexcept {
  return kSettings[static_cast<std::size_t>(setting)];
}

/// The row of a wire name, or nothing.
constexpr const SettingInfo* settingNamed(std::string_view name) noexcept {
  for (const SettingInfo& s : kSettings) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

/// Why `value` is no value of the number setting `setting`: below its valid span, with the
/// row's reason. Nothing for a value in the span, and for NaN (left to the reader of numbers).
std::optional<std::string> refusal(const SettingInfo& setting, double value);

/// The settings of a point as a caller gave them: the choices as texts (viewed, not owned) and
/// the numbers as numbers, numeric texts or values that never convert. Indexed by Setting; a
/// choice has no number and a number no text.
struct GivenSettings {
  std::array<std::string_view, kSettingCount> texts{};
  std::array<Numeric, kSettingCount> numbers = filled(0.0);

  std::string_view text(Setting s) const noexcept { return texts[static_cast<std::size_t>(s)]; }
  const Numeric& number(Setting s) const noexcept { return numbers[static_cast<std::size_t>(s)]; }

  /// Sets `setting` to its default.
  void setDefault(const SettingInfo& setting) noexcept;

  /// A view of converted settings; `s` must outlive it.
  static GivenSettings of(const Settings& s) noexcept;

 private:
  static std::array<Numeric, kSettingCount> filled(double value) noexcept {
    return [value]<std::size_t... I>(std::index_sequence<I...>) {
      return std::array<Numeric, kSettingCount>{(static_cast<void>(I), Numeric(value))...};
    }
    (std::make_index_sequence<kSettingCount>());
  }
};

/// The settings converted: a number that does not read as one becomes NaN, which no rule takes.
Settings settingsOf(const GivenSettings& given);

/// `calculation` of `api` at the given settings.
CalculationResult calculate(const Api& api, const GivenSettings& given) noexcept;

// --- verdicts ---------------------------------------------------------------------------------

/// What the instrument's data sheet promises at a point, most severe last.
enum class Verdict : std::uint8_t {
  guaranteed = 0,           ///< figures from a row with guaranteed accuracy, level permitted
  no_guarantee = 1,         ///< the point lies in a row without guaranteed accuracy
  level_not_permitted = 2,  ///< the test signal level lies outside the point's voltage range
  beyond_meaning = 3,       ///< absolute accuracy of 100 % or more: the limits lose their meaning
  outside = 4,              ///< no accuracy statement: the failure record
};

/// One verdict: its wire name, the sentence that heads a result, and the few words of a legend.
struct VerdictInfo {
  Verdict verdict;
  std::string_view name;
  std::string_view title;
  std::string_view words;
};

/// The verdicts, by their value.
inline constexpr VerdictInfo kVerdicts[] = {
    {Verdict::guaranteed, "guaranteed", "Within the instrument's specified range", "guaranteed"},
    {Verdict::no_guarantee, "no_guarantee", "No guaranteed accuracy at this point", "no guarantee"},
    {Verdict::level_not_permitted, "level_not_permitted", "Test signal level not permitted here",
     "level not permitted"},
    {Verdict::beyond_meaning, "beyond_meaning", "Accuracy beyond meaning: 100 % or more",
     "beyond meaning"},
    {Verdict::outside, "outside", "Outside the instrument's specified range: no accuracy statement",
     "no accuracy statement"},
};

/// The row of `verdict`.
constexpr const VerdictInfo& info(Verdict verdict) noexcept {
  return kVerdicts[static_cast<std::size_t>(verdict)];
}

/// The wire name of a verdict: "guaranteed", "no_guarantee", "level_not_permitted",
/// "beyond_meaning", "outside".
constexpr std::string_view toString(Verdict verdict) noexcept { return info(verdict).name; }

}  // namespace app
