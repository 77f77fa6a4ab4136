// SPDX-License-Identifier: MIT
// The text settings that the rules tell apart, resolved once per call instead of compared again
// by every rule that consults them.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace calcmod {

namespace detail {
// The first and the last `sizeof(Word)` bytes of two texts of length n agree; together they
// cover every length from sizeof(Word) to twice it.
template <typename Word>
[[gnu::always_inline]] inline bool sameEnds(const char* a, const char* b, std::size_t n) noexcept {
  Word a0, a1, b0, b1;
  std::memcpy(&a0, a, sizeof(Word));
  std::memcpy(&a1, a + n - sizeof(Word), sizeof(Word));
  std::memcpy(&b0, b, sizeof(Word));
  std::memcpy(&b1, b + n - sizeof(Word), sizeof(Word));
  return ((a0 ^ b0) | (a1 ^ b1)) == 0;
}
}  // namespace detail

/// Byte-for-byte equality of two texts, in a few loads and compares for the settings' short
/// words (where one of them is a constant, the compiler folds its loads).
[[gnu::always_inline]] constexpr bool sameText(std::string_view a, std::string_view b) noexcept {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  if (std::is_constant_evaluated() || n > 8) return a == b;
  if (n >= 4) return detail::sameEnds<std::uint32_t>(a.data(), b.data(), n);
  if (n >= 2) return detail::sameEnds<std::uint16_t>(a.data(), b.data(), n);
  return n == 0 || a[0] == b[0];
}

/// The source impedance: "100R", "10R", or another text.
enum class Source : std::uint8_t { r100, r10, unknown };
/// The model: "QUORIN", "PELKAR", or another text.
enum class Model : std::uint8_t { quorin, pelkar, unknown };
/// The measurement mode: "AC", "RDC", or another text.
enum class Mode : std::uint8_t { ac, rdc, unknown };
/// The DC bias: "Off", "Voltage", "Current", or another text.
enum class Bias : std::uint8_t { off, voltage, current, unknown };

constexpr Source sourceOf(std::string_view text) noexcept {
  if (sameText(text, "100R")) return Source::r100;
  if (sameText(text, "10R")) return Source::r10;
  return Source::unknown;
}

constexpr Model modelOf(std::string_view text) noexcept {
  if (sameText(text, "QUORIN")) return Model::quorin;
  if (sameText(text, "PELKAR")) return Model::pelkar;
  return Model::unknown;
}

constexpr Mode modeOf(std::string_view text) noexcept {
  if (sameText(text, "AC")) return Mode::ac;
  if (sameText(text, "RDC")) return Mode::rdc;
  return Mode::unknown;
}

constexpr Bias biasOf(std::string_view text) noexcept {
  if (sameText(text, "Off")) return Bias::off;
  if (sameText(text, "Voltage")) return Bias::voltage;
  if (sameText(text, "Current")) return Bias::current;
  return Bias::unknown;
}

/// The text of a known source.
constexpr std::string_view nameOf(Source source) noexcept {
  return source == Source::r100 ? "100R" : source == Source::r10 ? "10R" : "";
}

}  // namespace calcmod
