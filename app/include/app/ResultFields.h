// SPDX-License-Identifier: MIT
// The fields of the record of `calculation`: one table for every writer of the record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "app/Api.h"

namespace app {

/// A figure of the record, in the record's order.
enum class Field : std::uint8_t { imp_acc, abs_acc, abs_pha, upper, lower, pha_acc, abs_d };

/// One field: its wire name, the decimals it is rounded to, where the record keeps it, its unit
/// ("%", "°", "Ω", or none) and what it means.
struct FieldInfo {
  Field field;
  std::string_view name;
  int decimals;
  double CalculationResult::*member;
  std::string_view unit;
  std::string_view meaning;
};

/// The record's fields in order.
inline constexpr FieldInfo kResultFields[] = {
    {Field::imp_acc, "imp_acc", 3, &CalculationResult::imp_acc, "%",
     "Impedance measurement accuracy"},
    {Field::abs_acc, "abs_acc", 3, &CalculationResult::abs_acc, "%", "Absolute impedance accuracy"},
    {Field::abs_pha, "abs_pha", 3, &CalculationResult::abs_pha, "\u00b0",
     "Absolute phase accuracy"},
    {Field::upper, "upper", 3, &CalculationResult::upper, "\u03a9", "Upper impedance limit"},
    {Field::lower, "lower", 3, &CalculationResult::lower, "\u03a9", "Lower impedance limit"},
    {Field::pha_acc, "pha_acc", 5, &CalculationResult::pha_acc, "\u00b0",
     "Phase measurement accuracy"},
    {Field::abs_d, "abs_d", 5, &CalculationResult::abs_d, "", "Absolute D accuracy"},
};
inline constexpr std::size_t kFieldCount = std::size(kResultFields);

/// The entry of `field`.
constexpr const FieldInfo& info(Field field) noexcept {
  return kResultFields[static_cast<std::size_t>(field)];
}

/// The field of a wire name, or nothing.
constexpr std::optional<Field> fieldNamed(std::string_view name) noexcept {
  for (const FieldInfo& f : kResultFields) {
    if (f.name == name) return f.field;
  }
  return std::nullopt;
}

/// The seven figures indexed by Field.
using Figures = std::array<double, kFieldCount>;

/// The figure `field` of `record`.
constexpr double figure(const CalculationResult& record, Field field) noexcept {
  return record.*info(field).member;
}

}  // namespace app
