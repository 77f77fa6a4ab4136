// SPDX-License-Identifier: MIT
// Our own sin, cos, tan, atan, hypot and atan2 against MPFR's correctly rounded ones: dense scans
// over the arguments the model and the readers meet (phase angles, D and Q, R and X), random
// arguments over the whole double range, and the arguments that lie closest to a multiple of pi/2.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <utility>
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
  UlpMeter() { mpfr_inits2(256, x_, y_, z_, d_, static_cast<mpfr_ptr>(nullptr)); }
  ~UlpMeter() { mpfr_clears(x_, y_, z_, d_, static_cast<mpfr_ptr>(nullptr)); }
  UlpMeter(const UlpMeter&) = delete;
  UlpMeter& operator=(const UlpMeter&) = delete;

  double error(const Function& f, double x) {
    mpfr_set_d(x_, x, MPFR_RNDN);
    f.exact(y_, x_, MPFR_RNDN);
    if (mpfr_zero_p(y_)) return f.ours(x) == 0 ? 0 : std::numeric_limits<double>::infinity();
    // y in [2^(e-1), 2^e): a double's ulp there is 2^(e-53), subnormals' 2^-1074 below.
    const long e = mpfr_get_exp(y_);
    const long ulp = e - 53 < -1074 ? -1074 : e - 53;
    return distance(f.ours(x), ulp);
  }

  // The same for a function of two arguments, the exact answer in y_ from the caller.
  template <typename Exact>
  double error(double ours, Exact exact, double a, double b) {
    mpfr_set_d(x_, a, MPFR_RNDN);
    mpfr_set_d(z_, b, MPFR_RNDN);
    exact(y_, x_, z_, MPFR_RNDN);
    if (mpfr_zero_p(y_)) return ours == 0 ? 0 : std::numeric_limits<double>::infinity();
    // Rounded past the largest double: the answer must overflow too.
    const double inf = std::numeric_limits<double>::infinity();
    if (mpfr_get_d(y_, MPFR_RNDN) == inf) return ours == inf ? 0 : inf;
    const long e = mpfr_get_exp(y_);
    return distance(ours, e - 53 < -1074 ? -1074 : e - 53);
  }

 private:
  double distance(double ours, long ulp) {
    mpfr_set_d(d_, ours, MPFR_RNDN);
    mpfr_sub(d_, d_, y_, MPFR_RNDN);
    mpfr_mul_2si(d_, d_, -ulp, MPFR_RNDN);
    return std::abs(mpfr_get_d(d_, MPFR_RNDN));
  }

  mpfr_t x_, y_, z_, d_;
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

// Functions of two arguments: hypot(a, b) and atan2(a, b).
struct Function2 {
  std::string name;
  double (*ours)(double, double);
  int (*exact)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);
};

const std::vector<Function2>& functions2() {
  static const std::vector<Function2> all = {{"hypot", hypot, mpfr_hypot},
                                             {"atan2", atan2, mpfr_atan2}};
  return all;
}

using Pairs = std::vector<std::pair<double, double>>;

// R and X of the parts the readers convert, from milliohms to gigaohms, with every sign.
Pairs impedances() {
  Pairs ps;
  for (const double theta : dense(-180, 180, 720, kDegree)) {
    for (const double z : {1e-3, 0.0173, 0.5, 1.0, 49.9, 1234.5, 1e6, 3.3e9}) {
      ps.emplace_back(z * std::cos(theta), z * std::sin(theta));
    }
  }
  return ps;
}

Pairs uniformPairs(double from, double to, int count, std::uint64_t seed) {
  const std::vector<double> a = uniform(from, to, count, seed),
                            b = uniform(from, to, count, seed + 100);
  Pairs ps;
  for (std::size_t i = 0; i < a.size(); ++i) ps.emplace_back(a[i], b[i]);
  return ps;
}

// Any two finite doubles, and pairs within a few binades of each other (where both count).
Pairs anyFinitePairs(int count, std::uint64_t seed) {
  const std::vector<double> a = anyFinite(count, seed), b = anyFinite(count, seed + 100);
  std::mt19937_64 rng(seed + 200);
  std::uniform_int_distribution<int> shift(-60, 60);
  Pairs ps;
  for (std::size_t i = 0; i < a.size(); ++i) {
    ps.emplace_back(a[i], b[i]);
    const double near = std::ldexp(b[i], std::ilogb(a[i]) - std::ilogb(b[i]) + shift(rng));
    if (std::isfinite(near) && near != 0) ps.emplace_back(a[i], near);
  }
  return ps;
}

// Where the scaling starts and stops, where one part stops counting, at the ends of the range.
Pairs edges2() {
  const double max = std::numeric_limits<double>::max(), tiny = 0x1p-1074;
  Pairs ps;
  for (const double x : {0x1p300, 0x1p-300, 0x1p512, 0x1p-512, 0x1p-1022, 1.0, max, tiny}) {
    for (const double r : {1.0, 0.75, 0x1p-27, 0x1p-28, 0x1p-54, 0x1p-55, 0x1p-60, 3.0}) {
      for (const double y : {x, std::nextafter(x, 0.0)}) {
        const double b = y * r;
        if (!std::isfinite(b) || b == 0) continue;
        for (const auto& [sa, sb] : {std::pair{1, 1}, {1, -1}, {-1, 1}, {-1, -1}}) {
          ps.emplace_back(sa * y, sb * b);
          ps.emplace_back(sa * b, sb * y);
        }
      }
    }
  }
  ps.emplace_back(max, max);  // overflows: the answer is infinite
  ps.emplace_back(max, max / 2);
  ps.emplace_back(0x1.6a09e667f3bccp+1023, 0x1.6a09e667f3bccp+1023);  // just below the largest
  ps.emplace_back(tiny, tiny);
  ps.emplace_back(3 * tiny, 4 * tiny);
  return ps;
}

struct Domain2 {
  std::string name;
  std::function<Pairs()> arguments;
};

const std::vector<Domain2>& domains2() {
  static const std::vector<Domain2> all = {
      {"impedances", impedances},
      {"units", [] { return uniformPairs(-2, 2, 100000, 7); }},
      {"up to 2^60", [] { return uniformPairs(-0x1p60, 0x1p60, 20000, 8); }},
      {"any finite doubles", [] { return anyFinitePairs(60000, 9); }},
      {"edges", edges2},
  };
  return all;
}

TEST(PortableMath, TwoArgumentsStayWithinOneUlpOfTheCorrectlyRoundedAnswer) {
  UlpMeter meter;
  for (const Function2& f : functions2()) {
    double worst = 0;
    for (const Domain2& domain : domains2()) {
      double domainWorst = 0;
      for (const auto& [a, b] : domain.arguments()) {
        const double e = meter.error(f.ours(a, b), f.exact, a, b);
        ASSERT_LE(e, 1.0) << f.name << "(" << std::hexfloat << a << ", " << b << ") in "
                          << domain.name;
        domainWorst = std::max(domainWorst, e);
      }
      RecordProperty(f.name + " " + domain.name, std::to_string(domainWorst));
      worst = std::max(worst, domainWorst);
    }
    std::cout << f.name << ": at most " << worst << " ulp\n";
  }
}

TEST(PortableMath, TwoArgumentsAnswerSpecialValuesAsTheStandardOnesDo) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double pi = 0x1.921fb54442d18p+1, halfPi = 0x1.921fb54442d18p+0;
  const double quarterPi = 0x1.921fb54442d18p-1, threeQuarterPi = 0x1.2d97c7f3321d2p+1;
  struct Case {
    double (*f)(double, double);
    double a, b, expected;
  };
  const Case cases[] = {
      // Infinite beside a NaN, signed zeros, a part that no longer counts.
      {hypot, inf, nan, inf},
      {hypot, nan, -inf, inf},
      {hypot, -0.0, -0.0, 0.0},
      {hypot, -3.0, 0.0, 3.0},
      {hypot, 1.0, 0x1p-60, 1.0},
      {hypot, 3.0, -4.0, 5.0},
      {hypot, 3e300, 4e300, 5e300},
      {hypot, 0x1p-1074 * 3, 0x1p-1074 * 4, 0x1p-1074 * 5},
      {hypot, 0x1p1023, 0x1p1023, 0x1.6a09e667f3bcdp+1023},
      {hypot, 0x1.fffffffffffffp+1023, 0x1p1023, inf},
      // The signs of zeros give the quadrant.
      {atan2, 0.0, 0.0, 0.0},
      {atan2, -0.0, 0.0, -0.0},
      {atan2, 0.0, -0.0, pi},
      {atan2, -0.0, -0.0, -pi},
      {atan2, 0.0, -1.0, pi},
      {atan2, -0.0, -5.0, -pi},
      {atan2, 2.0, 0.0, halfPi},
      {atan2, -2.0, -0.0, -halfPi},
      {atan2, 1.0, 1.0, quarterPi},
      {atan2, -1.0, -1.0, -threeQuarterPi},
      // Infinities.
      {atan2, inf, 1.0, halfPi},
      {atan2, -inf, -1.0, -halfPi},
      {atan2, 1.0, inf, 0.0},
      {atan2, -1.0, inf, -0.0},
      {atan2, 1.0, -inf, pi},
      {atan2, -1.0, -inf, -pi},
      {atan2, inf, inf, quarterPi},
      {atan2, -inf, -inf, -threeQuarterPi},
      // Quotients that underflow, or overflow.
      {atan2, 0x1p-1074, 0x1p1023, 0.0},
      {atan2, 0x1p1023, 0x1p-1074, halfPi},
      {atan2, -0x1p-1074, -0x1p1023, -pi},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(c.f(c.a, c.b)), std::bit_cast<std::uint64_t>(c.expected))
        << (c.f == hypot ? "hypot(" : "atan2(") << std::hexfloat << c.a << ", " << c.b << ")";
  }
  for (const double other : {nan, 1.0, 0.0, -0x1p-1074}) {
    EXPECT_TRUE(std::isnan(hypot(nan, other))) << other;
    EXPECT_TRUE(std::isnan(hypot(other, nan))) << other;
    EXPECT_TRUE(std::isnan(atan2(nan, other))) << other;
    EXPECT_TRUE(std::isnan(atan2(other, nan))) << other;
  }
}

TEST(PortableMath, TwoArgumentsKeepTheSymmetriesExactly) {
  const std::vector<double> a = anyFinite(20000, 10), b = anyFinite(20000, 11);
  for (std::size_t i = 0; i < a.size(); ++i) {
    const double x = a[i], y = b[i];
    EXPECT_EQ(hypot(x, y), hypot(y, x)) << std::hexfloat << x << ", " << y;
    EXPECT_EQ(hypot(-x, y), hypot(x, -y)) << std::hexfloat << x << ", " << y;
    EXPECT_EQ(atan2(-y, x), -atan2(y, x)) << std::hexfloat << y << ", " << x;
  }
}

}  // namespace
}  // namespace calcmod::portable
