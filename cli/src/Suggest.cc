// SPDX-License-Identifier: MIT
#include "Suggest.h"

#include <algorithm>
#include <vector>

namespace cli {
namespace {

// Optimal string alignment distance: insertions, deletions, substitutions and swaps of
// neighbours, each one edit.
std::size_t distance(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  const std::size_t m = b.size();
  // at(i, j) holds the distance between the first i characters of `a` and the first j of `b`.
  std::vector<std::size_t> d((n + 1) * (m + 1));
  const auto at = [m, &d](std::size_t i, std::size_t j) -> std::size_t& {
    return d[i * (m + 1) + j];
  };
  for (std::size_t i = 0; i <= n; ++i) at(i, 0) = i;
  for (std::size_t j = 0; j <= m; ++j) at(0, j) = j;
  for (std::size_t i = 1; i <= n; ++i) {
    for (std::size_t j = 1; j <= m; ++j) {
      const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + cost});
      // A swap builds on the prefixes before both letters: "ab" to "ba" takes at(0, 0) + 1 = 1,
      // not two substitutions.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 1);
      }
    }
  }
  return at(n, m);
}

}  // namespace

std::optional<std::string> nearest(std::string_view word, std::span<const std::string> candidates) {
  std::optional<std::string> best;
  // One above the limit of 2; the strict comparison below also keeps the earlier candidate on a
  // tie.
  std::size_t bestDistance = 3;
  for (const std::string& candidate : candidates) {
    const std::size_t dist = distance(word, candidate);
    // Four letters allow 1 edit, five allow 2; an empty word matches nothing, since 0 < 0 fails.
    if (dist < bestDistance && 2 * dist < word.size()) {
      best = candidate;
      bestDistance = dist;
    }
  }
  return best;
}

}  // namespace cli
