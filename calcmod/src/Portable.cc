// SPDX-License-Identifier: MIT
// Compiled with -ffp-contract=off: the error terms below rely on each product and sum being
// rounded on its own, and a fused multiply-add on one platform only would change the bits.
#include "calcmod/Portable.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

namespace calcmod::portable {
namespace {

struct Pair {
  double hi, lo;
};

// a + b = s + e exactly, whatever their magnitudes.
[[gnu::always_inline]] inline Pair two_sum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

// The same when |a| >= |b|.
[[gnu::always_inline]] inline Pair fast_two_sum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

[[gnu::always_inline]] inline Pair split(double a) {
  const double c = 134217729.0 * a;  // 2^27 + 1
  const double hi = c - (c - a);
  return {hi, a - hi};
}

// a * b = p + e exactly (for |a|, |b| well below 2^996).
[[gnu::always_inline]] inline Pair two_product(double a, double b) {
  const double p = a * b;
  const auto [ah, al] = split(a);
  const auto [bh, bl] = split(b);
  return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

// std::bit_cast is missing from WebAssembly's C++ library.
std::uint64_t bits_of(double x) {
  std::uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}
double from_bits(std::uint64_t b) {
  double x;
  std::memcpy(&x, &b, sizeof x);
  return x;
}

double power_of_two(int e) {  // a normal one
  return from_bits(static_cast<std::uint64_t>(e + 1023) << 52);
}

// Taylor coefficients (-1)^k / n!, n = first, first + 2, ...; every n! up to 22! is a double.
template <std::size_t N>
constexpr std::array<double, N> alternating_inverse_factorials(int first) {
  std::array<double, N> c{};
  for (std::size_t i = 0; i < N; ++i) {
    const int n = first + 2 * static_cast<int>(i);
    double f = 1;
    for (int k = 2; k <= n; ++k) f *= k;
    c[i] = ((n / 2) % 2 == 0 ? 1.0 : -1.0) / f;
  }
  return c;
}
constexpr auto kSine = alternating_inverse_factorials<10>(3);    // 1/3! ... 1/21!
constexpr auto kCosine = alternating_inverse_factorials<10>(4);  // 1/4! ... 1/22!

template <std::size_t N>
[[gnu::always_inline]] inline double horner(const std::array<double, N>& c, std::size_t from,
                                            double z) {
  double p = c[N - 1];
  for (std::size_t i = N - 1; i-- > from;) p = p * z + c[i];
  return p;
}

// The same for ten coefficients by Estrin's scheme: pairs of terms, then pairs of pairs, not one
// long chain of products each waiting on the last.
[[gnu::always_inline]] inline double estrin(const std::array<double, 10>& c, double z) {
  const double z2 = z * z, z4 = z2 * z2;
  return ((c[0] + c[1] * z) + (c[2] + c[3] * z) * z2) +
         (((c[4] + c[5] * z) + (c[6] + c[7] * z) * z2) + (c[8] + c[9] * z) * z4) * z4;
}

constexpr double kPiOver4 = 0x1.921fb54442d18p-1;
constexpr double kHalfPiHi = 0x1.921fb54442d18p+0, kHalfPiLo = 0x1.1a62633145c07p-54;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
// pi/2 in three parts, the first two of 33 bits: n times either is exact for n < 2^20.
constexpr double kHalfPi1 = 0x1.921fb544p+0, kHalfPi2 = 0x1.0b4611a6p-34,
                 kHalfPi3 = 0x1.3198a2e037073p-69;

// 2/pi to 1280 bits, for arguments up to the largest double.
constexpr std::uint64_t kTwoOverPiBits[20] = {
    0xa2f9836e4e441529, 0xfc2757d1f534ddc0, 0xdb6295993c439041, 0xfe5163abdebbc561,
    0xb7246e3a424dd2e0, 0x06492eea09d1921c, 0xfe1deb1cb129a73e, 0xe88235f52ebb4484,
    0xe99c7026b45f7e41, 0x3991d639835339f4, 0x9c845f8bbdf9283b, 0x1ff897ffde05980f,
    0xef2f118b5a0a6d1f, 0x6d367ecf27cb09b7, 0x4f463f669e5fea2d, 0x7527bac7ebe5f17b,
    0x3d0739f78a5292ea, 0x6bfb5fb11f8d5d08, 0x56033046fc7b6bab, 0xf0cfbc209af4361d,
};

// x = quadrant * pi/2 + hi + lo, modulo 2 pi, with |hi + lo| <= pi/4 (a hair more).
struct Reduced {
  int quadrant;
  double hi, lo;
};

[[gnu::always_inline]] inline Reduced reduce_medium(double x) {  // |x| < 2^20
  const double shifter = 0x1.8p52;
  const double n = (x * kTwoOverPi + shifter) - shifter;
  const double t = x - n * kHalfPi1;  // exact: both sides are within a factor of 2
  const Pair r = two_sum(t, -(n * kHalfPi2));
  const Pair s = fast_two_sum(r.hi, r.lo - n * kHalfPi3);
  return {static_cast<int>(n) & 3, s.hi, s.lo};
}

void multiply(std::uint64_t a, std::uint64_t b, std::uint64_t& hi, std::uint64_t& lo) {
  const std::uint64_t a0 = a & 0xffffffff, a1 = a >> 32, b0 = b & 0xffffffff, b1 = b >> 32;
  const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const std::uint64_t mid = (p00 >> 32) + (p01 & 0xffffffff) + (p10 & 0xffffffff);
  lo = (mid << 32) | (p00 & 0xffffffff);
  hi = p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32);
}

// Bits [at, at + 64) of a little-endian number of `n` words (zero above).
std::uint64_t bits_at(const std::uint64_t* words, int n, int at) {
  const int w = at / 64, b = at % 64;
  const std::uint64_t low = w < n ? words[w] : 0, high = w + 1 < n ? words[w + 1] : 0;
  return b == 0 ? low : (low >> b) | (high << (64 - b));
}

// 2/pi's bits [at, at + 64) after the point.
std::uint64_t two_over_pi_at(int at) {
  const int w = at / 64, b = at % 64;
  return b == 0 ? kTwoOverPiBits[w]
                : (kTwoOverPiBits[w] << b) | (kTwoOverPiBits[w + 1] >> (64 - b));
}

// x >= 2^20, finite: x * 2/pi modulo 4 in integers, from the 192 bits of 2/pi that matter.
[[gnu::noinline]] Reduced reduce_large(double x) {
  const std::uint64_t bits = bits_of(x);
  const int k = static_cast<int>(bits >> 52) - 1075;  // x = m * 2^k, k >= -32
  const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  // The bits of 2/pi before `s` give multiples of 4 only.
  const int s = k > 2 ? k - 2 : 0;
  std::uint64_t h0, l0, h1, l1, h2, l2;
  multiply(m, two_over_pi_at(s), h0, l0);
  multiply(m, two_over_pi_at(s + 64), h1, l1);
  multiply(m, two_over_pi_at(s + 128), h2, l2);
  std::uint64_t p[4];
  p[0] = l2;
  p[1] = h2 + l1;
  const std::uint64_t c1 = p[1] < h2 ? 1 : 0;
  p[2] = h1 + l0;
  const std::uint64_t c2a = p[2] < h1 ? 1 : 0;
  p[2] += c1;
  const std::uint64_t c2 = c2a + (p[2] < c1 ? 1 : 0);
  p[3] = h0 + c2;
  // The product's binary point.
  const int point = s + 192 - k;
  int quadrant = static_cast<int>(bits_at(p, 4, point) & 3);
  std::uint64_t fhi = bits_at(p, 4, point - 64), flo = bits_at(p, 4, point - 128);
  bool negative = false;
  if (fhi >> 63) {  // a fraction of 1/2 or more: the next quadrant, less the rest
    quadrant = (quadrant + 1) & 3;
    negative = true;
    flo = ~flo + 1;
    fhi = ~fhi + (flo == 0 ? 1 : 0);
  }
  int scale = 0;
  if (fhi == 0) {  // not met by any double, but cheap to allow
    fhi = flo;
    flo = 0;
    scale = 64;
  }
  const int lz = std::countl_zero(fhi);
  if (lz > 0) {
    fhi = (fhi << lz) | (flo >> (64 - lz));
    flo <<= lz;
  }
  scale += lz;
  const double hi = static_cast<double>(fhi >> 11) * power_of_two(-53 - scale);
  const double lo =
      static_cast<double>(((fhi & 0x7ff) << 53) | (flo >> 11)) * power_of_two(-117 - scale);
  Pair r = two_product(hi, kHalfPiHi);
  r = fast_two_sum(r.hi, r.lo + (hi * kHalfPiLo + lo * kHalfPiHi));
  if (negative) r = {-r.hi, -r.lo};
  return {quadrant, r.hi, r.lo};
}

[[gnu::always_inline]] inline Reduced reduce(double x) {
  const double a = x < 0 ? -x : x;
  if (a <= kPiOver4) return {0, x, 0};
  if (a < 0x1p20) return reduce_medium(x);
  Reduced r = reduce_large(a);
  if (x < 0) r = {(4 - r.quadrant) & 3, -r.hi, -r.lo};
  return r;
}

// sin(r + y) and cos(r + y) for |r| <= pi/4 and y below half an ulp of r, as an unevaluated sum
// whose first part is the rounded answer.
// Below this the plain sums are accurate enough (their corrections are under 1/100 of r).
constexpr double kSmall = 0.25;

[[gnu::always_inline]] inline Pair sin_kernel(double r, double y) {
  if ((r < 0 ? -r : r) < kSmall) {
    const double z = r * r;
    const double tail = z * r * estrin(kSine, z) + (y - 0.5 * z * y);
    return fast_two_sum(r, tail);
  }
  // r + r^3 S3 in two parts (its leading term carries most of the rounding), the rest plainly.
  constexpr double kS3Hi = -0x1.5555555555555p-3, kS3Lo = -0x1.5555555555555p-57;
  const Pair z = two_product(r, r);
  Pair v = two_product(z.hi, r);
  v.lo += z.lo * r;
  Pair cube = two_product(v.hi, kS3Hi);
  cube.lo += v.hi * kS3Lo + v.lo * kS3Hi;
  const double rest = v.hi * z.hi * horner(kSine, 1, z.hi) + (y - 0.5 * z.hi * y);
  const Pair s = two_sum(r, cube.hi);
  return fast_two_sum(s.hi, s.lo + (cube.lo + rest));
}

[[gnu::always_inline]] inline Pair cos_kernel(double r, double y) {
  // r^2 exactly where its rounding would show in 1 - r^2/2.
  const Pair z = (r < 0 ? -r : r) < kSmall ? Pair{r * r, 0} : two_product(r, r);
  const double hz = 0.5 * z.hi;
  const double w = 1 - hz;
  const double lost = (1 - w) - hz;  // exact
  const double tail = lost + ((z.hi * z.hi * estrin(kCosine, z.hi) - 0.5 * z.lo) - r * y);
  return fast_two_sum(w, tail);
}

// tan(r + y) for |r| <= 1/4: its Taylor series, x^3 ... x^25 (the terms fall by 1/40 or more).
constexpr double kTanSmall = 0.25;
constexpr std::array<double, 12> kTangent = {
    0x1.5555555555555p-2,  0x1.1111111111111p-3,  0x1.ba1ba1ba1ba1cp-5,  0x1.664f4882c10fap-6,
    0x1.226e355e6c23dp-7,  0x1.d6d3d0e157de0p-9,  0x1.7da36452b75e3p-10, 0x1.3558248036744p-11,
    0x1.f57d7734d1664p-13, 0x1.967e18afcafadp-14, 0x1.497d8eea25259p-15, 0x1.0b132d39a6050p-16,
};
[[gnu::always_inline]] inline double tan_kernel_small(double r, double y) {
  const auto& c = kTangent;
  const double z = r * r, z2 = z * z, z4 = z2 * z2, z8 = z4 * z4;
  const double p = (((c[0] + c[1] * z) + (c[2] + c[3] * z) * z2) +
                    ((c[4] + c[5] * z) + (c[6] + c[7] * z) * z2) * z4) +
                   ((c[8] + c[9] * z) + (c[10] + c[11] * z) * z2) * z8;
  return r + (z * r * p + (y + z * y));
}

[[gnu::always_inline]] inline bool finite(double x) {
  const double a = x < 0 ? -x : x;
  return a <= 0x1.fffffffffffffp+1023;  // false for NaN too
}

// atan(u + ulo) for 0 <= u <= 1, as an unevaluated sum: atan(j/8) from a table and a short
// series in t = (u - j/8) / (1 + u j/8), |t| <= 1/16.
constexpr double kAtanHi[9] = {
    0,
    0x1.fd5ba9aac2f6ep-4,
    0x1.f5b75f92c80ddp-3,
    0x1.6f61941e4def1p-2,
    0x1.dac670561bb4fp-2,
    0x1.1e00babdefeb4p-1,
    0x1.4978fa3269ee1p-1,
    0x1.700a7c5784634p-1,
    0x1.921fb54442d18p-1,
};
constexpr double kAtanLo[9] = {
    0,
    -0x1.cd37686760c17p-59,
    0x1.8ab6e3cf7afbdp-57,
    -0x1.c63aae6f6e918p-56,
    0x1.a2b7f222f65e2p-56,
    -0x1.928df287a668fp-58,
    0x1.2419a87f2a458p-56,
    -0x1.8c34d25aadef6p-56,
    0x1.1a62633145c07p-55,
};
// -1/3, 1/5, ..., 1/17.
constexpr std::array<double, 8> kAtanSeries = {-1.0 / 3,  1.0 / 5,  -1.0 / 7,  1.0 / 9,
                                               -1.0 / 11, 1.0 / 13, -1.0 / 15, 1.0 / 17};

[[gnu::always_inline]] inline Pair atan_unit(double u, double ulo) {
  // j/8 nearest to u, from 16 u truncated (exact): u then lies within a factor 2 of j/8.
  const int j = (static_cast<int>(u * 16) + 1) / 2;
  double t = u, tlo = ulo;
  if (j > 0) {
    const double c = j / 8.0;
    const double num = u - c;  // exact
    const Pair uc = two_product(u, c);
    Pair den = two_sum(1, uc.hi);
    den.lo += uc.lo + ulo * c;
    t = num / den.hi;
    const Pair back = two_product(t, den.hi);
    tlo = (((num - back.hi) - back.lo) + ulo - t * den.lo) / den.hi;
  }
  const double z = t * t;
  const double series = t * z * horner(kAtanSeries, 0, z);
  const Pair s = two_sum(kAtanHi[j], t);
  return fast_two_sum(s.hi, s.lo + (kAtanLo[j] + (tlo + series)));
}

}  // namespace

double sin(double x) {
  if (!finite(x)) return x - x;
  if ((x < 0 ? -x : x) < 0x1p-26) return x;
  const Reduced r = reduce(x);
  switch (r.quadrant) {
    case 0:
      return sin_kernel(r.hi, r.lo).hi;
    case 1:
      return cos_kernel(r.hi, r.lo).hi;
    case 2:
      return -sin_kernel(r.hi, r.lo).hi;
    default:
      return -cos_kernel(r.hi, r.lo).hi;
  }
}

double cos(double x) {
  if (!finite(x)) return x - x;
  if ((x < 0 ? -x : x) < 0x1p-27) return 1;
  const Reduced r = reduce(x);
  switch (r.quadrant) {
    case 0:
      return cos_kernel(r.hi, r.lo).hi;
    case 1:
      return -sin_kernel(r.hi, r.lo).hi;
    case 2:
      return -cos_kernel(r.hi, r.lo).hi;
    default:
      return sin_kernel(r.hi, r.lo).hi;
  }
}

double tan(double x) {
  if (!finite(x)) return x - x;
  if ((x < 0 ? -x : x) < 0x1p-27) return x;
  if ((x < 0 ? -x : x) < kTanSmall) return tan_kernel_small(x, 0);
  const Reduced r = reduce(x);
  if ((r.quadrant & 1) == 0 && (r.hi < 0 ? -r.hi : r.hi) < kTanSmall) {
    return tan_kernel_small(r.hi, r.lo);
  }
  const Pair s = sin_kernel(r.hi, r.lo), c = cos_kernel(r.hi, r.lo);
  // tan, or -cot a quadrant on: a quotient of two unevaluated sums, rounded once.
  const bool odd = (r.quadrant & 1) != 0;
  const Pair num = odd ? c : s, den = odd ? s : c;
  const double q = num.hi / den.hi;
  const Pair back = two_product(q, den.hi);
  const double rest = (((num.hi - back.hi) - back.lo) + num.lo - q * den.lo) / den.hi;
  const double t = q + rest;
  return odd ? -t : t;
}

double atan(double x) {
  if (x != x) return x;
  const double a = x < 0 ? -x : x;
  if (a < 0x1p-27) return x;
  double result;
  if (a <= 1) {
    result = atan_unit(a, 0).hi;
  } else {
    // pi/2 - atan(1/a), with 1/a as an unevaluated sum where its product can be exact.
    const double u = 1 / a;
    double ulo = 0;
    if (a < 0x1p500) {
      const Pair back = two_product(u, a);
      ulo = ((1 - back.hi) - back.lo) / a;
    }
    const Pair t = atan_unit(u, ulo);
    const Pair d = two_sum(kHalfPiHi, -t.hi);
    result = d.hi + (d.lo + (kHalfPiLo - t.lo));
  }
  return x < 0 ? -result : result;
}

double hypot(double x, double y) {
  double a = std::fabs(x), b = std::fabs(y);  // clears the sign bit, of -0 too
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  if (a == kInfinity || b == kInfinity) return kInfinity;  // even beside a NaN
  if (a != a || b != b) return x + y;
  if (a < b) std::swap(a, b);
  // b^2 below a quarter ulp of a^2, or nothing at all: a is the rounded answer.
  if (b == 0 || a > b * 0x1p54) return a;
  // Squares neither overflow nor lose their low parts: a in [2^-474, 2^424] from here.
  double scale = 1;
  if (a > 0x1p300) {
    a *= 0x1p-600, b *= 0x1p-600, scale = 0x1p600;
  } else if (a < 0x1p-300) {
    a *= 0x1p600, b *= 0x1p600, scale = 0x1p-600;
  }
  const Pair aa = two_product(a, a), bb = two_product(b, b);
  const Pair s = two_sum(aa.hi, bb.hi);
  const Pair sum = fast_two_sum(s.hi, s.lo + (aa.lo + bb.lo));
  // sqrt is correctly rounded everywhere; one Newton step on the double-length sum corrects it.
  const double r = std::sqrt(sum.hi);
  const Pair rr = two_product(r, r);
  const double corrected = r + (((sum.hi - rr.hi) - rr.lo) + sum.lo) / (2 * r);
  return corrected * scale;
}

double atan2(double y, double x) {
  if (x != x || y != y) return x + y;
  const bool negative = std::signbit(y), left = std::signbit(x);
  constexpr double kPiHi = 2 * kHalfPiHi, kPiLo = 2 * kHalfPiLo;
  const double ax = x < 0 ? -x : x, ay = y < 0 ? -y : y;
  double result;
  if (ay == 0) {
    result = left ? kPiHi : 0;
  } else if (ax == 0) {
    result = kHalfPiHi;
  } else if (!finite(ax) || !finite(ay)) {
    if (finite(ax)) {
      result = kHalfPiHi;
    } else if (finite(ay)) {
      result = left ? kPiHi : 0;
    } else {
      result = left ? 0x1.2d97c7f3321d2p+1 : kPiOver4;  // 3 pi/4, pi/4
    }
  } else {
    // atan of the smaller over the larger, in [0, 1], as an unevaluated sum.
    const bool steep = ay > ax;
    double a = steep ? ax : ay, b = steep ? ay : ax;
    const double u = a / b;
    if (!steep && !left && u < 0x1p-27) {
      result = u;  // atan(u) = u to within a quarter ulp
    } else {
      double ulo = 0;
      if (u >= 0x1p-60) {
        // Both scaled by a power of two (a stays normal) so that the error term is exact.
        if (b > 0x1p512) {
          a *= 0x1p-600, b *= 0x1p-600;
        } else if (b < 0x1p-512) {
          a *= 0x1p600, b *= 0x1p600;
        }
        const Pair back = two_product(u, b);
        ulo = ((a - back.hi) - back.lo) / b;
      }
      const Pair t = atan_unit(u, ulo);
      if (!steep && !left) {
        result = t.hi;
      } else {
        // pi/2 - t, pi/2 + t or pi - t.
        const double hi = steep ? kHalfPiHi : kPiHi, lo = steep ? kHalfPiLo : kPiLo;
        const bool add = steep && left;
        const Pair d = two_sum(hi, add ? t.hi : -t.hi);
        result = d.hi + (d.lo + (add ? lo + t.lo : lo - t.lo));
      }
    }
  }
  return negative ? -result : result;
}

}  // namespace calcmod::portable
