// SPDX-License-Identifier: MIT
// Our own sin, cos, tan and atan against MPFR's correctly rounded ones: dense scans over the
// arguments the model meets (phase angles, D and Q), random arguments over the whole double
// range, and the arguments that lie closest to a multiple of pi/2.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "calcmod/Portable.h"

namespace calcmod::portable {
namespace {

using MpfrFunction = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

struct Function {
  std::string name;
  double (*ours)(double);
  MpfrFunction exact;
};

const std::vector<Function>& functions() {
  static const std::vector<Function> all = {{"sin", sin, mpfr_sin},
                                            {"cos", cos, mpfr_cos},
                                            {"tan", tan, mpfr_tan},
                                            {"atan", atan, mpfr_atan}};
  return all;
}

// |ours - exact| in ulps of the exact value (rounded to double's binade), MPFR rounding its
// answer correctly at 256 bits.
class UlpMeter {
 public:
  UlpMeter() { mpfr_inits2(256, x_, y_, d_, static_cast<mpfr_ptr>(nullptr)); }
  ~UlpMeter() { mpfr_clears(x_, y_, d_, static_cast<mpfr_ptr>(nullptr)); }
  UlpMeter(const UlpMeter&) = delete;
  UlpMeter& operator=(const UlpMeter&) = delete;

  double error(const Function& f, double x) {
    mpfr_set_d(x_, x, MPFR_RNDN);
    f.exact(y_, x_, MPFR_RNDN);
    if (mpfr_zero_p(y_)) return f.ours(x) == 0 ? 0 : std::numeric_limits<double>::infinity();
    // y in [2^(e-1), 2^e): a double's ulp there is 2^(e-53), subnormals' 2^-1074 below.
    const long e = mpfr_get_exp(y_);
    const long ulp = e - 53 < -1074 ? -1074 : e - 53;
    mpfr_set_d(d_, f.ours(x), MPFR_RNDN);
    mpfr_sub(d_, d_, y_, MPFR_RNDN);
    mpfr_mul_2si(d_, d_, -ulp, MPFR_RNDN);
    return std::abs(mpfr_get_d(d_, MPFR_RNDN));
  }

 private:
  mpfr_t x_, y_, d_;
};

struct Domain {
  std::string name;
  std::function<std::vector<double>()> arguments;
};

std::vector<double> dense(double from, double to, int count, double scale = 1) {
  std::vector<double> xs;
  for (int i = 0; i <= count; ++i) xs.push_back((from + (to - from) * i / count) * scale);
  return xs;
}

std::vector<double> uniform(double from, double to, int count, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(from, to);
  std::vector<double> xs;
  for (int i = 0; i < count; ++i) xs.push_back(u(rng));
  return xs;
}

// Every binade from 2^-1074 to 2^1023, either sign: a uniform exponent and mantissa.
std::vector<double> anyFinite(int count, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::vector<double> xs;
  while (static_cast<int>(xs.size()) < count) {
    const double x = std::bit_cast<double>(rng());
    if (std::isfinite(x)) xs.push_back(x);
  }
  return xs;
}

// Near the ends of the reduction's ranges and where the answers are largest or smallest.
std::vector<double> edges() {
  std::vector<double> xs;
  for (const double x :
       {0x1.921fb54442d18p-1, 0x1.921fb54442d18p+0, 0x1.921fb54442d18p+1, 0x1p20, 0x1p-26, 0x1p-27,
        1.0, 0.0625, 1.0 / 16 + 1.0 / 32, 0x1p500, 0x1p1023, std::numeric_limits<double>::max(),
        std::numeric_limits<double>::denorm_min(), 0x1p-1022}) {
    for (const double y : {x, std::nextafter(x, 0.0), std::nextafter(x, 2 * x + 1)}) {
      if (!std::isfinite(y)) continue;
      xs.push_back(y);
      xs.push_back(-y);
    }
  }
  // Near multiples of pi/2, where the reduced argument keeps the fewest bits: the products
  // below, and the double nearest to one of all (its remainder is 2^-60.9).
  for (const double k : {1.0, 2.0, 3.0, 4.0, 7.0, 100.0, 12345.0, 667544.0, 1e9, 0x1p40}) {
    xs.push_back(k * 0x1.921fb54442d18p+0);
    xs.push_back(-k * 0x1.921fb54442d18p+0);
  }
  xs.push_back(0x1.6ac5b262ca1ffp+849);
  xs.push_back(-0x1.6ac5b262ca1ffp+849);
  return xs;
}

constexpr double kDegree = 0x1.1df46a2529d39p-6;  // pi / 180

const std::vector<Domain>& domains() {
  static const std::vector<Domain> all = {
      // The phase angles of the model in radians, each thousandth of a degree.
      {"phase angles", [] { return dense(-90, 90, 180000, kDegree); }},
      {"reduced range",
       [] { return uniform(-0x1.921fb54442d18p-1, 0x1.921fb54442d18p-1, 30000, 1); }},
      {"a few turns", [] { return uniform(-20, 20, 30000, 2); }},
      {"up to 2^20", [] { return uniform(-0x1p20, 0x1p20, 20000, 3); }},
      {"up to 2^60", [] { return uniform(-0x1p60, 0x1p60, 20000, 4); }},
      {"any finite double", [] { return anyFinite(40000, 5); }},
      // D and Q of a part (atan's arguments), and the turn at 1.
      {"D and Q", [] { return dense(-50, 50, 100000); }},
      {"edges", edges},
  };
  return all;
}

TEST(PortableMath, StaysWithinOneUlpOfTheCorrectlyRoundedAnswer) {
  UlpMeter meter;
  for (const Function& f : functions()) {
    double worst = 0, worstAt = 0;
    for (const Domain& domain : domains()) {
      double domainWorst = 0;
      for (const double x : domain.arguments()) {
        const double e = meter.error(f, x);
        ASSERT_LE(e, 1.0) << f.name << "(" << std::hexfloat << x << ") in " << domain.name;
        if (e > domainWorst) domainWorst = e;
        if (e > worst) worst = e, worstAt = x;
      }
      RecordProperty(f.name + " " + domain.name, std::to_string(domainWorst));
    }
    std::cout << f.name << ": at most " << worst << " ulp, at " << std::hexfloat << worstAt
              << std::defaultfloat << "\n";
  }
}

TEST(PortableMath, AnswersSpecialValuesAsTheStandardOnesDo) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double (*f)(double);
    double x, expected;
  };
  const Case cases[] = {
      {sin, 0.0, 0.0},
      {sin, -0.0, -0.0},
      {cos, 0.0, 1},
      {cos, -0.0, 1},
      {tan, -0.0, -0.0},
      {atan, -0.0, -0.0},
      {atan, inf, 0x1.921fb54442d18p+0},
      {atan, -inf, -0x1.921fb54442d18p+0},
      {sin, 0x1p-1074, 0x1p-1074},
      {tan, -0x1p-1074, -0x1p-1074},
      {atan, 0x1p-1074, 0x1p-1074},
      {atan, 1, 0x1.921fb54442d18p-1},
      {cos, 0x1p-30, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(c.f(c.x)), std::bit_cast<std::uint64_t>(c.expected))
        << std::hexfloat << c.x;
  }
  for (const Function& f : functions()) {
    EXPECT_TRUE(std::isnan(f.ours(nan))) << f.name;
    if (f.ours != atan) {
      EXPECT_TRUE(std::isnan(f.ours(inf))) << f.name;
      EXPECT_TRUE(std::isnan(f.ours(-inf))) << f.name;
    }
  }
}

TEST(PortableMath, KeepsTheSymmetriesExactly) {
  for (const double x : anyFinite(20000, 6)) {
    EXPECT_EQ(sin(-x), -sin(x)) << std::hexfloat << x;
    EXPECT_EQ(cos(-x), cos(x)) << std::hexfloat << x;
    EXPECT_EQ(tan(-x), -tan(x)) << std::hexfloat << x;
    EXPECT_EQ(atan(-x), -atan(x)) << std::hexfloat << x;
  }
}

}  // namespace
}  // namespace calcmod::portable
