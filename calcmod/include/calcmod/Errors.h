// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>

namespace calcmod {

/// The accuracy model's own failure: a setting outside what the tables or rules cover.
/// The message is the system's text, exactly as callers and tests expect it.
class ValueError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A formula met a zero divisor. Floating division does not fail by itself, so every rule that
/// divides by a caller's value checks the divisor and throws this instead of answering inf or NaN.
class ZeroDivisionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A text that is not a key of a constant factor map (`Kms`, `Kcl`).
class KeyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace calcmod
