// SPDX-License-Identifier: MIT
// Seeded mixes of `calculation` points, shared by the exactness test and the benchmark: the same
// seed gives the same points on every machine (no standard distributions, whose results differ
// between libraries).
#pragma once

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "app/Api.h"
#include "calcmod/Ranges.h"
#include "calcmod/Voltage.h"

namespace testing_support {

/// splitmix64: small, fast, and the same everywhere.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
    z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
    return z ^ (z >> 31);
  }
  /// Uniform in [0, 1).
  double unit() { return static_cast<double>(next() >> 11) * 0x1p-53; }
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
  /// True with probability `p`.
  bool chance(double p) { return unit() < p; }
  /// Log-uniform in [low, high).
  double logUniform(double low, double high) { return low * std::pow(high / low, unit()); }
  template <typename T, std::size_t N>
  const T& pick(const T (&items)[N]) {
    return items[below(N)];
  }

 private:
  std::uint64_t state_;
};

/// A numeric setting as a caller hands it over: a number, a text, or neither.
struct NumberArg {
  enum class Kind : std::uint8_t { number, text, invalid };
  Kind kind = Kind::number;
  double number = 0;
  std::string text;
  bool reads = true;  ///< a number or a text that reads as one

  app::Numeric numeric() const {
    switch (kind) {
      case Kind::number:
        return number;
      case Kind::text:
        return std::string_view(text);
      case Kind::invalid:
        break;
    }
    return app::Numeric::invalid();
  }
};

struct MixPoint {
  std::string device, src_imp;
  NumberArg imp, freq, level;
  std::string speed, cable, bias, mode;
  NumberArg temperature;

  app::CalculationResult calculate(const app::Api& api) const {
    return api.calculation(device, src_imp, imp.numeric(), freq.numeric(), level.numeric(), speed,
                           cable, bias, mode, temperature.numeric());
  }
};

inline std::string printed(const char* format, double x) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, x);
  return buffer;
}

/// The value as a text in one of the forms callers write, all of which read back as a number
/// (perhaps not exactly `x`: "%g" keeps six digits).
inline std::string numberText(Rng& rng, double x) {
  if (!std::isfinite(x)) return printed("%g", x);  // nan, -nan, inf, -inf
  static constexpr const char* kForms[] = {"%.17g", "%g", "%.3f", "%e", "%.12E", "%.0f", "%.25g"};
  std::string text = printed(rng.pick(kForms), x);
  switch (rng.below(8)) {
    case 0:
      text = " \t" + text + "\n ";
      break;
    case 1:
      if (text[0] != '-') text = "+" + text;
      break;
    case 2:  // longer than a short string's buffer
      text.insert(text[0] == '-' ? 1 : 0, "00000000000000000000");
      break;
    case 3:
      if (text.find_first_of("eE") == std::string::npos && text.find('.') != std::string::npos) {
        text += "000000000000000000000";
      }
      break;
    default:
      break;
  }
  return text;
}

/// Every edge of the tables and rules: impedance, frequency and level bounds, factor corners.
struct Edges {
  std::vector<double> impedance, frequency, level;
};

inline Edges tableEdges() {
  Edges e;
  const auto accuracy = [&e](const auto& table) {
    for (const calcmod::Accuracy& row : table) {
      e.impedance.insert(e.impedance.end(), {row.imp_l, row.imp_h});
      e.frequency.insert(e.frequency.end(), {row.freq_l, row.freq_h});
    }
  };
  accuracy(calcmod::accuracy_ranges_100R);
  accuracy(calcmod::accuracy_ranges_100R_generous);
  accuracy(calcmod::accuracy_ranges_100R_abng);
  accuracy(calcmod::accuracy_ranges_100R_PELKAR);
  accuracy(calcmod::accuracy_ranges_100R_PELKAR_generous);
  accuracy(calcmod::accuracy_ranges_100R_PELKAR_abng);
  accuracy(calcmod::accuracy_ranges_10R);
  accuracy(calcmod::accuracy_ranges_10R_generous);
  for (const calcmod::Range& row : calcmod::r100_ranges) {
    e.impedance.insert(e.impedance.end(), {row.imp_l, row.imp_h});
  }
  for (const calcmod::Range& row : calcmod::r10_ranges) {
    e.impedance.insert(e.impedance.end(), {row.imp_l, row.imp_h});
  }
  const auto voltage = [&e](const auto& table) {
    for (const calcmod::VoltageRange& row : table) {
      e.impedance.insert(e.impedance.end(), {row.imp_l, row.imp_h});
      e.frequency.insert(e.frequency.end(), {row.freq_l, row.freq_h});
      e.level.insert(e.level.end(), {row.voltage_l, row.voltage_h});
    }
  };
  voltage(calcmod::voltage_ranges_100R);
  voltage(calcmod::voltage_ranges_10R);
  // Corners of the rules: DC bands and the 100 MΩ limit, correction bands, bias, Kf,
  // calibration; the level factor's steps.
  e.impedance.insert(e.impedance.end(), {1e7, 3e5, 1e5, 100, 30, 0.3, 1e8, 0});
  e.frequency.insert(e.frequency.end(),
                     {1000, 10000, 100000, 300000, 1e6, 5e6, 1e7, 250000, 50000, 0});
  e.level.insert(e.level.end(), {0.2, 0.5, 1, 2, 5, 10, 0});
  return e;
}

/// An edge, or the double just below or above it.
inline double nearEdge(Rng& rng, const std::vector<double>& edges) {
  const double edge = edges[rng.below(edges.size())];
  switch (rng.below(3)) {
    case 0:
      return std::nextafter(edge, -std::numeric_limits<double>::infinity());
    case 1:
      return std::nextafter(edge, std::numeric_limits<double>::infinity());
    default:
      return edge;
  }
}

/// Points meant to find every difference: table edges and their neighbours, values that
/// overflow, texts of every form (a quarter), texts that are no number, unknown settings.
inline std::vector<MixPoint> edgeMix(std::size_t count, std::uint64_t seed) {
  Rng rng(seed);
  const Edges edges = tableEdges();
  static constexpr double kSpecial[] = {0,
                                        -1,
                                        -0.0,
                                        1e-320,
                                        1e300,
                                        std::numeric_limits<double>::infinity(),
                                        -std::numeric_limits<double>::infinity(),
                                        std::numeric_limits<double>::quiet_NaN()};
  static constexpr const char* kNoNumber[] = {"",    " ",    "abc", "1e", "0x10", "1,5",
                                              "5 0", "500R", "--5", ".",  "+",    "1e+"};
  static constexpr const char* kWords[] = {"inf", "-Infinity", "NaN", "+INF", "nan"};
  const auto number = [&rng](double x) {
    NumberArg a;
    const double roll = rng.unit();
    if (roll < 0.75) {
      a.number = x;
    } else if (roll < 0.96) {
      a.kind = NumberArg::Kind::text;
      a.text = numberText(rng, x);
    } else if (roll < 0.98) {
      a.kind = NumberArg::Kind::text;
      a.reads = rng.chance(0.5);
      a.text = a.reads ? rng.pick(kWords) : rng.pick(kNoNumber);
    } else if (roll < 0.99) {
      a.kind = NumberArg::Kind::invalid;
      a.reads = false;
    } else {
      a.number = rng.pick(kSpecial);
    }
    return a;
  };
  const auto text = [&rng](std::initializer_list<const char*> usual,
                           std::initializer_list<const char*> unusual, double unusualShare) {
    const auto& from = rng.chance(unusualShare) ? unusual : usual;
    return std::string(from.begin()[rng.below(from.size())]);
  };

  std::vector<MixPoint> points;
  points.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    MixPoint p;
    p.device = text({"QUORIN", "PELKAR"}, {"quorin", "", "PELKAR ", "X"}, 0.02);
    p.src_imp = text({"100R", "10R"}, {"1R", "100r", ""}, 0.02);
    p.mode = text({"AC", "AC", "AC", "RDC"}, {"ac", "DC", ""}, 0.02);
    const double zRoll = rng.unit();
    const double z =
        zRoll < 0.45 ? (p.src_imp == "10R" ? rng.logUniform(0.005, 150) : rng.logUniform(0.05, 2e8))
        : zRoll < 0.9  ? nearEdge(rng, edges.impedance)
        : zRoll < 0.97 ? rng.logUniform(1e-4, 1e10)
                       : rng.pick(kSpecial);
    const double fRoll = rng.unit();
    const double f = (p.mode == "RDC" && fRoll < 0.6) ? 0
                     : fRoll < 0.7                    ? rng.logUniform(2, 1.2e7)
                     : fRoll < 0.97                   ? nearEdge(rng, edges.frequency)
                                                      : rng.pick(kSpecial);
    const double vRoll = rng.unit();
    const double v = vRoll < 0.6    ? rng.logUniform(0.001, 12)
                     : vRoll < 0.97 ? nearEdge(rng, edges.level)
                                    : rng.pick(kSpecial);
    const double tRoll = rng.unit();
    const double t = tRoll < 0.5    ? 23
                     : tRoll < 0.8  ? -20 + 90 * rng.unit()
                     : tRoll < 0.97 ? nearEdge(rng, {20, 30, 23})
                                    : rng.pick(kSpecial);
    p.imp = number(z);
    p.freq = number(f);
    p.level = number(v);
    p.temperature = number(t);
    p.speed = text({"slow", "medium", "fast"}, {"Medium", "", "fast "}, 0.02);
    p.cable = text({"0m", "1m"}, {"2m", "1M"}, 0.02);
    p.bias = text({"Off", "Voltage", "Current"}, {"off", "DC"}, 0.02);
    points.push_back(std::move(p));
  }
  return points;
}

/// Points as a test plan holds them, shuffled: both models and sources, AC and RDC, usual
/// frequencies, impedances across the ranges, every speed, cable and bias; a quarter of the
/// numbers as texts, and about one point in ten outside the specified range.
inline std::vector<MixPoint> realisticMix(std::size_t count, std::uint64_t seed) {
  Rng rng(seed);
  static constexpr double kFrequencies[] = {20,    50,    100,    120,    1000, 10000,
                                            20000, 50000, 100000, 250000, 1e6,  2e6};
  static constexpr double kLevels[] = {0.01, 0.05, 0.1, 0.3, 0.5, 1, 1.5, 2, 5};
  static constexpr double kDecade[] = {1, 1.5, 2.2, 3.3, 4.7, 6.8};
  static constexpr const char* kDevices[] = {"QUORIN", "PELKAR"};
  static constexpr const char* kSpeeds[] = {"slow", "medium", "fast"};
  static constexpr const char* kCables[] = {"0m", "1m"};
  static constexpr const char* kBiases[] = {"Off", "Voltage", "Current"};
  const auto number = [&rng](double x) {
    NumberArg a;
    if (rng.chance(0.25)) {
      a.kind = NumberArg::Kind::text;
      a.text = printed("%g", x);
    } else {
      a.number = x;
    }
    return a;
  };

  std::vector<MixPoint> points;
  points.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    MixPoint p;
    p.device = rng.pick(kDevices);
    const bool low = rng.chance(0.3);
    p.src_imp = low ? "10R" : "100R";
    const bool dc = rng.chance(0.2);
    p.mode = dc ? "RDC" : "AC";
    // E6 values over the source's span; a few beyond it (they fail).
    const double decades = low ? 4 : 9;
    const double lowest = low ? 0.01 : 0.1;
    double z = lowest * rng.pick(kDecade) *
               std::pow(10.0, static_cast<double>(rng.below(static_cast<std::size_t>(decades))));
    if (rng.chance(0.03)) z *= 1000;
    double f = dc ? 0 : rng.pick(kFrequencies);
    if (!dc && rng.chance(0.03)) f = 3e6 + 1e6 * static_cast<double>(rng.below(8));
    double v = rng.pick(kLevels);
    if (rng.chance(0.02)) v = 12;
    const double t = rng.chance(0.6) ? 23 : 15 + static_cast<double>(rng.below(21));
    p.imp = number(z);
    p.freq = number(f);
    p.level = number(v);
    p.temperature = number(t);
    p.speed = rng.pick(kSpeeds);
    p.cable = rng.pick(kCables);
    p.bias = rng.pick(kBiases);
    if (rng.chance(0.01)) p.mode = "DC";  // an unknown mode
    points.push_back(std::move(p));
  }
  return points;
}

inline void appendJsonText(std::string_view text, std::string& out) {
  out += '"';
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out.append(1, '\\').append(1, c);
    } else if (static_cast<unsigned char>(c) < 0x20) {
      out += fmt::format("\\u{:04x}", static_cast<unsigned>(c));
    } else {
      out += c;
    }
  }
  out += '"';
}

inline void appendJsonNumber(const NumberArg& a, std::string& out) {
  switch (a.kind) {
    case NumberArg::Kind::number:
      if (std::isnan(a.number)) {
        out += "null";
      } else if (std::isinf(a.number)) {
        out += a.number > 0 ? "1e999" : "-1e999";  // beyond a double: an input error
      } else {
        out += fmt::format("{}", a.number);
      }
      return;
    case NumberArg::Kind::text:
      return appendJsonText(a.text, out);
    case NumberArg::Kind::invalid:
      out += "true";
      return;
  }
}

/// The request line of a point for a batch; `extra` goes first in the object.
inline std::string requestLine(const MixPoint& p, std::string_view extra,
                               std::string_view op = "calculation") {
  std::string line = "{";
  line.append(extra).append(R"("op":")").append(op).append(R"(","args":[)");
  appendJsonText(p.device, line);
  line += ',';
  appendJsonText(p.src_imp, line);
  for (const NumberArg* n : {&p.imp, &p.freq, &p.level}) {
    line += ',';
    appendJsonNumber(*n, line);
  }
  for (const std::string* s : {&p.speed, &p.cable, &p.bias, &p.mode}) {
    line += ',';
    appendJsonText(*s, line);
  }
  line += ',';
  appendJsonNumber(p.temperature, line);
  line += "]}";
  return line;
}

}  // namespace testing_support
