// SPDX-License-Identifier: MIT
// `calculation` on large seeded mixes against the model's throwing rules composed step by step,
// and against digests of the answers and lines of the code as it was before its fast paths:
// every figure, every failure, every debug and printed line stays as it was.
#include <gtest/gtest.h>
#include <locale.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <numbers>
#include <string>
#include <vector>

#include "PointMix.h"
#include "app/Api.h"
#include "app/JsonWriter.h"
#include "app/ResultFields.h"
#include "calcmod/CalcMod.h"
#include "calcmod/Diagnostics.h"

namespace app {
namespace {

using testing_support::MixPoint;
using testing_support::NumberArg;

// FNV-1a over 64-bit words.
class Digest {
 public:
  void add(std::uint64_t word) {
    for (int i = 0; i < 8; ++i) {
      hash_ = (hash_ ^ ((word >> (8 * i)) & 0xff)) * 0x100000001b3;
    }
  }
  void add(std::string_view text) {
    for (const char c : text) hash_ = (hash_ ^ static_cast<unsigned char>(c)) * 0x100000001b3;
    add(text.size());
  }
  void add(const CalculationResult& r) {
    add(r.defined ? 1u : 0u);
    for (const FieldInfo& field : kResultFields) add(std::bit_cast<std::uint64_t>(r.*field.member));
  }
  std::uint64_t value() const { return hash_; }

 private:
  std::uint64_t hash_ = 0xcbf29ce484222325;
};

// The debug and printed lines in the order they were written.
std::vector<std::string>* gLines = nullptr;

class LineSink : public spdlog::sinks::base_sink<std::mutex> {
 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    if (gLines)
      gLines->emplace_back("debug: " + std::string(msg.payload.data(), msg.payload.size()));
  }
  void flush_() override {}
};

void collectPrinted(std::string_view line) {
  if (gLines) gLines->emplace_back("printed: " + std::string(line));
}

// The model's lines go to gLines, at the given level, for the life of the object.
class Lines {
 public:
  explicit Lines(spdlog::level::level_enum level)
      : previousLogger_(spdlog::default_logger()),
        previousSink_(calcmod::setPrintSink(&collectPrinted)) {
    auto logger = std::make_shared<spdlog::logger>("exactness", std::make_shared<LineSink>());
    logger->set_level(level);
    spdlog::set_default_logger(logger);
    gLines = &lines;
  }
  ~Lines() {
    gLines = nullptr;
    calcmod::setPrintSink(previousSink_);
    spdlog::set_default_logger(previousLogger_);
  }
  Lines(const Lines&) = delete;
  Lines& operator=(const Lines&) = delete;

  std::vector<std::string> take() { return std::exchange(lines, {}); }
  std::vector<std::string> lines;

 private:
  std::shared_ptr<spdlog::logger> previousLogger_;
  calcmod::PrintSink previousSink_;
};

// The number of a setting as strtod reads it in the C locale; false when it has none.
bool reference(const NumberArg& a, double& out) {
  if (!a.reads) return false;
  if (a.kind == NumberArg::Kind::number) {
    out = a.number;
    return true;
  }
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  out = strtod_l(a.text.c_str(), nullptr, cLocale);
  return true;
}

// The record composed from the model's throwing rules, one step after the other, in the order
// their lines are written.
CalculationResult reference(const MixPoint& p) {
  double z, f, v, t;
  if (!reference(p.imp, z) || !reference(p.freq, f) || !reference(p.level, v) ||
      !reference(p.temperature, t)) {
    return CalculationResult::undefined();
  }
  try {
    double basic;
    if (p.mode == "RDC") {
      basic = calcmod::getBasicAccuracyRDC(z);
    } else if (p.mode == "AC") {
      const calcmod::Accuracy& row = calcmod::getAccuracyRange(p.src_imp, z, f, p.device);
      basic = calcmod::getBasicAccuracy(p.device, row.value, p.src_imp, f, z);
    } else {
      return CalculationResult::undefined();
    }
    const calcmod::Range& range = calcmod::getMeasurementRange(p.src_imp, z);
    const double ksl = calcmod::getKsl(v);
    const double kms = calcmod::Kms[p.speed];
    const double kcl = calcmod::Kcl[p.cable];
    const double kb = calcmod::getKb(p.bias, f);
    double imp_acc = basic * ksl * kms * kcl * kb * calcmod::getKt(t);
    imp_acc *= calcmod::getKf(f);
    const double pha_acc = 180 / std::numbers::pi * (imp_acc / 100);
    const calcmod::CalibrationAccuracy cal =
        calcmod::getCalibrationAccuracy(p.src_imp, range.name, v, f);
    const double abs_acc = imp_acc + cal.impedance;
    const double abs_pha = pha_acc + cal.phase;
    const Figures figures{imp_acc,
                          abs_acc,
                          abs_pha,
                          z * (1 + abs_acc / 100),
                          z * (1 - abs_acc / 100),
                          pha_acc,
                          std::tan(std::numbers::pi / 180 * abs_pha)};
    CalculationResult r;
    r.defined = true;
    for (const FieldInfo& field : kResultFields) {
      const double x =
          calcmod::roundHalfEven(figures[static_cast<std::size_t>(field.field)], field.decimals);
      r.*field.member = x;
      r.defined = r.defined && std::isfinite(x);
    }
    return r.defined ? r : CalculationResult::undefined();
  } catch (const calcmod::ValueError&) {
  } catch (const calcmod::ZeroDivisionError&) {
  } catch (const calcmod::KeyError&) {
  }
  return CalculationResult::undefined();
}

bool same(const CalculationResult& a, const CalculationResult& b) {
  if (a.defined != b.defined) return false;
  for (const FieldInfo& field : kResultFields) {
    if (std::bit_cast<std::uint64_t>(a.*field.member) !=
        std::bit_cast<std::uint64_t>(b.*field.member)) {
      return false;
    }
  }
  return true;
}

std::string describe(const MixPoint& p) {
  const auto number = [](const NumberArg& a) {
    switch (a.kind) {
      case NumberArg::Kind::number:
        return testing_support::printed("%.17g", a.number);
      case NumberArg::Kind::text:
        return "\"" + a.text + "\"";
      case NumberArg::Kind::invalid:
        break;
    }
    return std::string("invalid");
  };
  return p.device + "," + p.src_imp + "," + number(p.imp) + "," + number(p.freq) + "," +
         number(p.level) + "," + p.speed + "," + p.cable + "," + p.bias + "," + p.mode + "," +
         number(p.temperature);
}

std::string describe(const CalculationResult& r) {
  if (!r.defined) return "undefined";
  std::string out;
  for (const FieldInfo& field : kResultFields) {
    out += std::string(field.name) + "=" + testing_support::printed("%.17g", r.*field.member) + " ";
  }
  return out;
}

// Two halves of 100 000 edge points, so that ctest can run them side by side.
constexpr std::size_t kEdgePoints = 100000;
constexpr std::size_t kRealisticPoints = 20000;
constexpr std::size_t kLinePoints = 8000;

// Digests of the answers and lines before the calculation gained its fast paths. A change of
// the tables or rules changes them on purpose: then take the new values from the failure.
struct MixCase {
  const char* name;
  std::vector<MixPoint> (*make)(std::size_t, std::uint64_t);
  std::size_t count;
  std::uint64_t seed;
  std::uint64_t digest;
};

void PrintTo(const MixCase& c, std::ostream* out) { *out << c.name; }

class CalculationExactness : public testing::TestWithParam<MixCase> {};

TEST_P(CalculationExactness, EveryFigureAndFailureAsTheRulesComposeThem) {
  const MixCase& c = GetParam();
  const std::vector<MixPoint> points = c.make(c.count, c.seed);
  const Lines hidden(spdlog::level::info);  // the printed lines still come, and are dropped
  const Api api;
  Digest digest;
  std::size_t mismatches = 0, failures = 0;
  for (const MixPoint& p : points) {
    const CalculationResult r = p.calculate(api);
    const CalculationResult expected = reference(p);
    digest.add(r);
    failures += r.defined ? 0 : 1;
    if (!same(r, expected) && ++mismatches <= 10) {
      ADD_FAILURE() << describe(p) << "\n  answer:    " << describe(r)
                    << "\n  reference: " << describe(expected);
    }
  }
  EXPECT_EQ(mismatches, 0u);
  EXPECT_EQ(digest.value(), c.digest)
      << "answers differ from before: " << std::hex << "0x" << digest.value();
  // The mix covers both kinds of answer in earnest.
  EXPECT_GT(failures, c.count / 20);
  EXPECT_LT(failures, c.count - c.count / 4);
}

INSTANTIATE_TEST_SUITE_P(Mixes, CalculationExactness,
                         testing::Values(MixCase{"Edges", &testing_support::edgeMix, kEdgePoints,
                                                 20261218, 0x4cd1ba2b766de498},
                                         MixCase{"MoreEdges", &testing_support::edgeMix,
                                                 kEdgePoints, 20261219, 0xd71bccc07c862b1c},
                                         MixCase{"Realistic", &testing_support::realisticMix,
                                                 kRealisticPoints, 20261218, 0x490d964885209472}),
                         [](const auto& info) { return info.param.name; });

TEST(CalculationExactnessLines, SameDebugAndPrintedLinesAsTheRules) {
  const std::vector<MixPoint> points = testing_support::edgeMix(kLinePoints, 1218);
  Lines shown(spdlog::level::debug);
  const Api api;
  Digest digest;
  std::size_t mismatches = 0, lines = 0;
  for (const MixPoint& p : points) {
    const CalculationResult r = p.calculate(api);
    const std::vector<std::string> answerLines = shown.take();
    const CalculationResult expected = reference(p);
    const std::vector<std::string> expectedLines = shown.take();
    for (const std::string& line : answerLines) digest.add(line);
    lines += answerLines.size();
    if ((!same(r, expected) || answerLines != expectedLines) && ++mismatches <= 5) {
      std::string both = describe(p) + "\n  answer lines:";
      for (const std::string& line : answerLines) both += "\n    " + line;
      both += "\n  reference lines:";
      for (const std::string& line : expectedLines) both += "\n    " + line;
      ADD_FAILURE() << both;
    }
  }
  EXPECT_EQ(mismatches, 0u);
  EXPECT_GT(lines, kLinePoints);
  EXPECT_EQ(digest.value(), 0x52d77dca78a4828u)
      << "lines differ from before: " << std::hex << "0x" << digest.value();
}

}  // namespace
}  // namespace app

namespace app {
namespace {

// The record's writer takes its numbers from the scaled integer: the same text as the shortest
// round trip for every value rounded to the field's decimals, whatever its size.
TEST(JsonWriter, RoundedNumbersAsTheShortestRoundTrip) {
  testing_support::Rng rng(5);
  std::size_t mismatches = 0;
  for (int i = 0; i < 200000; ++i) {
    const int decimals = static_cast<int>(rng.below(8));
    const double magnitude = rng.logUniform(1e-7, 1e17);
    const double x = calcmod::roundHalfEven(rng.chance(0.2) ? -magnitude : magnitude, decimals);
    std::string rounded, shortest;
    writeRoundedJsonNumber(x, decimals, rounded);
    writeJsonNumber(x, shortest);
    if (rounded != shortest && ++mismatches <= 10) {
      ADD_FAILURE() << testing_support::printed("%.17g", x) << " at " << decimals << ": " << rounded
                    << " against " << shortest;
    }
  }
  EXPECT_EQ(mismatches, 0u);
  // Zeros, values not rounded to the decimals, and those that are no numbers.
  for (const double x : {0.0, -0.0, 0.1 + 0.2, 1e-5, 123.456789, std::nan(""), 1e300}) {
    std::string rounded, shortest;
    writeRoundedJsonNumber(x, 3, rounded);
    writeJsonNumber(x, shortest);
    EXPECT_EQ(rounded, shortest) << x;
  }
}

}  // namespace
}  // namespace app
