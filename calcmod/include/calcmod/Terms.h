// SPDX-License-Identifier: MIT
#pragma once

#include <cmath>
#include <cstddef>
#include <string_view>

#include "calcmod/Choices.h"
#include "calcmod/Errors.h"

namespace calcmod {

/// The calibration accuracy of a measurement range: impedance in percent, phase in degrees.
struct CalibrationAccuracy {
  double impedance = 0;
  double phase = 0;
};

/// Throws the KeyError of a factor map lookup for `key`.
[[noreturn]] void throwMissingKey(std::string_view key);

/// A constant map from a setting's text to its factor. Looking up a text that is not a key
/// throws KeyError; there is no default.
template <std::size_t N>
struct FactorMap {
  struct Entry {
    std::string_view key;
    double factor;
    detail::Word word = detail::wordOf(key);
  };
  Entry entries[N];

  /// The factor of `key`; throws KeyError when it is not a key.
  double operator[](std::string_view key) const {
    if (const double* factor = find(key)) return *factor;
    throwMissingKey(key);
  }

  /// The factor of `key`, or nullptr when it is not a key.
  [[gnu::always_inline]] constexpr const double* find(std::string_view key) const noexcept {
    // The match's place by arithmetic, not a branch per entry (keys are distinct).
    const detail::Word w = detail::wordOf(key);
    std::size_t place = 0;
    bool found = false;
    for (std::size_t i = 0; i < N; ++i) {
      const bool match = detail::isWord(w, entries[i].word);
      place += i * match;
      found |= match;
    }
    return found ? &entries[place].factor : nullptr;
  }
};

/// Measurement speed factor.
inline constexpr FactorMap<3> Kms{{{"slow", 1}, {"medium", 3}, {"fast", 8}}};
/// Cable length factor.
inline constexpr FactorMap<2> Kcl{{{"0m", 1}, {"1m", 1.5}}};

/// Highest DC resistance of the DC basic accuracy, ohms (included).
inline constexpr double kMaxDcResistance = 100000000;
/// Highest test signal level of the level factor, volts (included).
inline constexpr double kMaxTestSignalLevel = 10;
/// Absolute zero, degrees Celsius: no ambient temperature lies below it. getKt still gives a
/// factor there; the callers that judge a point refuse such a temperature.
inline constexpr double kAbsoluteZero = -273.15;

/// Basic accuracy in percent, AC: the row's figure `accuracy` plus the impedance-dependent
/// correction of the source, model and frequency band. Throws ZeroDivisionError for zm == 0 and
/// ValueError for a source or frequency that has no band.
double getBasicAccuracy(std::string_view model, double accuracy, std::string_view r_source,
                        double f, double zm);

/// Basic accuracy in percent for a DC resistance `zm` in ohms. Throws ValueError above 100 MΩ
/// and ZeroDivisionError for zm == 0.
double getBasicAccuracyRDC(double zm);

/// Test signal level factor for `v` volts. Throws ValueError above 10 V, ZeroDivisionError at 0.
double getKsl(double v);

/// DC bias factor: "Off", "Voltage" or "Current" (which depends on `f`, hertz).
/// Throws ValueError for any other text.
double getKb(std::string_view bias, double f);

/// The temperature factor's window without a penalty and its centre, degrees Celsius.
inline constexpr double kKtWindowLow = 20, kKtWindowHigh = 30, kKtCentre = 23;
/// The frequency factor's corner, hertz: Kf is 1 below it.
inline constexpr double kKfCorner = 300000;

/// Temperature factor for `t` degrees Celsius; never fails.
inline double getKt(double t) noexcept {
  constexpr double kSlope = 0.1;
  if (kKtWindowLow <= t && t <= kKtWindowHigh) return 1;
  return 1 + kSlope * std::fabs(t - kKtCentre);
}

/// Frequency factor for `f` hertz; 1 below 300 kHz, never fails.
inline double getKf(double f) noexcept {
  constexpr double kPerKilohertz = 1000, kOffset = 4550, kScale = 4850;
  if (f < kKfCorner) return 1;
  return (f / kPerKilohertz + kOffset) / kScale;
}

/// Calibration accuracy of measurement range `range` of `r_source` at `v` volts and `f` hertz.
/// Throws ValueError for a source other than "10R" and "100R".
CalibrationAccuracy getCalibrationAccuracy(std::string_view r_source, std::string_view range,
                                           double v, double f);

}  // namespace calcmod
