// SPDX-License-Identifier: MIT
// The text settings that the rules tell apart, resolved once per call instead of compared again
// by every rule that consults them.
#pragma once

#include <bit>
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

namespace detail {
/// A text of 2 to 7 characters as one word: four pairs of its bytes, at 0, 2, 3 and the end,
/// moved in to stay within it, which together cover it; read without a branch on the length.
/// With the length, equal words are equal texts. Other lengths give no bytes, as no word of the
/// settings has them (and every byte of those is set).
struct Word {
  std::uint64_t bytes = 0;
  std::size_t size = 0;
};

[[gnu::always_inline]] constexpr Word wordOf(std::string_view t) noexcept {
  const std::size_t n = t.size();
  if (n < 2 || n > 7) return {0, n};
  const auto pair = [t](std::size_t at) -> std::uint64_t {
    if (!std::is_constant_evaluated() && std::endian::native == std::endian::little) {
      std::uint16_t two;  // one load, where the compiler keeps two of a byte
      std::memcpy(&two, t.data() + at, sizeof two);
      return two;
    }
    return std::uint64_t{static_cast<unsigned char>(t[at])} |
           std::uint64_t{static_cast<unsigned char>(t[at + 1])} << 8;
  };
  const std::size_t last = n - 2;
  return {pair(0) | pair(last < 2 ? last : 2) << 16 | pair(last < 3 ? last : 3) << 32 |
              pair(last) << 48,
          n};
}

/// Whether `w` is the word of `key`, without a branch.
[[gnu::always_inline]] constexpr bool isWord(const Word& w, const Word& key) noexcept {
  return (w.bytes == key.bytes) & (w.size == key.size);
}

/// A setting's word, checked to be one that wordOf tells apart.
consteval Word keyWord(std::string_view key) {
  const Word w = wordOf(key);
  if (w.bytes == 0) throw "a setting's word must have 2 to 7 characters";
  for (const char c : key) {
    if (c == '\0') throw "a setting's word has no NUL";
  }
  return w;
}
}  // namespace detail

/// The source impedance: "100R", "10R", or another text.
enum class Source : std::uint8_t { r100, r10, unknown };
/// The model: "QUORIN", "PELKAR", or another text.
enum class Model : std::uint8_t { quorin, pelkar, unknown };
/// The measurement mode: "AC", "RDC", or another text.
enum class Mode : std::uint8_t { ac, rdc, unknown };
/// The DC bias: "Off", "Voltage", "Current", or another text.
enum class Bias : std::uint8_t { off, voltage, current, unknown };

// Each resolved by arithmetic on the word's matches: a chain of comparisons would branch on
// the data.
constexpr Source sourceOf(std::string_view text) noexcept {
  const detail::Word w = detail::wordOf(text);
  const bool r100 = detail::isWord(w, detail::keyWord("100R"));
  const bool r10 = detail::isWord(w, detail::keyWord("10R"));
  return static_cast<Source>(2 - 2 * r100 - r10);
}

constexpr Model modelOf(std::string_view text) noexcept {
  const detail::Word w = detail::wordOf(text);
  const bool quorin = detail::isWord(w, detail::keyWord("QUORIN"));
  const bool pelkar = detail::isWord(w, detail::keyWord("PELKAR"));
  return static_cast<Model>(2 - 2 * quorin - pelkar);
}

constexpr Mode modeOf(std::string_view text) noexcept {
  const detail::Word w = detail::wordOf(text);
  const bool ac = detail::isWord(w, detail::keyWord("AC"));
  const bool rdc = detail::isWord(w, detail::keyWord("RDC"));
  return static_cast<Mode>(2 - 2 * ac - rdc);
}

constexpr Bias biasOf(std::string_view text) noexcept {
  const detail::Word w = detail::wordOf(text);
  const bool off = detail::isWord(w, detail::keyWord("Off"));
  const bool voltage = detail::isWord(w, detail::keyWord("Voltage"));
  const bool current = detail::isWord(w, detail::keyWord("Current"));
  return static_cast<Bias>(3 - 3 * off - 2 * voltage - current);
}
static_assert(static_cast<int>(Source::unknown) == 2 && static_cast<int>(Model::unknown) == 2 &&
              static_cast<int>(Mode::unknown) == 2 && static_cast<int>(Bias::unknown) == 3);

/// The text of a known source.
constexpr std::string_view nameOf(Source source) noexcept {
  return source == Source::r100 ? "100R" : source == Source::r10 ? "10R" : "";
}

}  // namespace calcmod
