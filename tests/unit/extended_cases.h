// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// Generated cases for the extended arithmetic: the whole exponent range,
// products and quotients at the edges of overflow and gradual underflow,
// ties and near-ties at the last bit, the power-of-ten table and every step
// of decimal scaling, the integer boundaries of the conversion to int64, and
// zeros, infinities, NaNs and the encodings the x87 unit rejects.
//
// Each group feeds its operations to an ExtendedOperations and builds its
// further operands from the results it gets back. Two users:
// - extended_agreement_test.cc, where the x87 unit exists: every operation
//   on the unit and in software, bit for bit;
// - extended_digest_test.cc, on every processor: a digest of all results,
//   recorded from the x87 unit.
// The inputs come from a fixed-seed generator, each draw in its own
// statement: the order in which a compiler evaluates function arguments
// differs between compilers and targets, and the digest must not.
#ifndef VORKA_TESTS_EXTENDED_CASES_H_
#define VORKA_TESTS_EXTENDED_CASES_H_

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "convert/convert.h"
#include "convert/extended.h"
#include "convert/power_of_ten_table.h"
#include "extended_testing.h"

namespace extended_cases {

constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};
constexpr int kTopFiniteExponent = 0x7FFE;  // biased
constexpr int kInfinityExponent = 0x7FFF;   // biased
constexpr std::uint64_t kQuiet = std::uint64_t{1} << 62;

// The operations under test. Disagree reports a failure; only the first
// few of a group are shown.
class ExtendedOperations {
 public:
  virtual ~ExtendedOperations() = default;
  virtual Extended Multiply(Extended a, Extended b) = 0;
  virtual Extended Divide(Extended a, Extended b) = 0;
  virtual std::int64_t ToInt64(Extended x) = 0;
  virtual Extended FromInt64(std::int64_t n) = 0;

  void Disagree(const std::string& what) {
    if (++disagreements_ <= kShown) ADD_FAILURE() << what;
  }
  // Call at the end of a group.
  void Summarise() {
    if (disagreements_ > kShown) {
      ADD_FAILURE() << disagreements_ << " disagreements in all (the first " << kShown << " are shown)";
    }
    disagreements_ = 0;
  }

 private:
  static constexpr int kShown = 20;
  int disagreements_ = 0;
};

inline std::string Show(Extended x) { return ::testing::PrintToString(x); }

// splitmix64: small, fast, and the same sequence on every platform.
class Generator {
 public:
  explicit Generator(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
  int Between(int low, int high) { return low + Below(high - low + 1); }
  bool Coin() { return (Next() & 1) != 0; }
  // Next() shifted right by a random amount (C++17 sequences the operands
  // of >> left to right).
  std::uint64_t Sparse() { return Next() >> Below(64); }

 private:
  std::uint64_t state_;
};

// Every group starts from this seed.
constexpr std::uint64_t kSeed = 0x5EED0F10A7u;

// An extended real from its significand and biased exponent.
inline Extended Make(std::uint64_t significand, int biased_exponent, bool negative = false) {
  return Extended{significand, static_cast<std::uint16_t>((negative ? kSignBit : 0) | biased_exponent)};
}

inline int BiasedExponent(Extended x) { return x.sign_exponent & 0x7FFF; }

// A normal significand, drawn so that the rounding sees all kinds of bit
// patterns: uniform, near a power of two, near all ones, and very sparse
// (whose products are often exact or exact ties).
inline std::uint64_t RandomSignificand(Generator& g) {
  switch (g.Below(4)) {
    case 0:
      return g.Next() | kIntegerBit;
    case 1:
      return kIntegerBit | g.Sparse();
    case 2:
      return ~g.Sparse() | kIntegerBit;
    default: {
      const int one = g.Below(64);
      const int other = g.Below(64);
      return kIntegerBit | (std::uint64_t{1} << one) | (std::uint64_t{1} << other);
    }
  }
}

inline Extended RandomNormal(Generator& g, int biased_exponent) {
  const std::uint64_t significand = RandomSignificand(g);
  return Make(significand, biased_exponent, g.Coin());
}

inline Extended RandomNormalBetween(Generator& g, int low, int high) {
  const int exponent = g.Between(low, high);
  return RandomNormal(g, exponent);
}

// The next extended real up or down in magnitude from a normal x.
inline Extended Neighbour(Extended x, int direction) {
  if (direction > 0) {
    if (x.significand == kAllOnes) return Make(kIntegerBit, BiasedExponent(x) + 1, x.sign_exponent & kSignBit);
    return Extended{x.significand + 1, x.sign_exponent};
  }
  if (x.significand == kIntegerBit) return Make(kAllOnes, BiasedExponent(x) - 1, x.sign_exponent & kSignBit);
  return Extended{x.significand - 1, x.sign_exponent};
}

// Zeros, infinities, the ends of the denormal and normal ranges, NaNs of
// both kinds with various payloads, and the encodings the x87 unit does not
// support as operands (unnormals, pseudo-zeros, pseudo-infinities,
// pseudo-NaNs, and pseudo-denormals, which it does accept).
inline std::vector<Extended> SpecialValues() {
  std::vector<Extended> values;
  const Extended positive[] = {
      Make(0, 0),                                // zero
      Make(kIntegerBit, kInfinityExponent),      // infinity
      Make(kIntegerBit, kExtendedBias),          // 1
      Make(0xC000000000000000u, kExtendedBias),  // 1.5
      Make(kIntegerBit, kExtendedBias + 1),      // 2
      Make(kIntegerBit, kExtendedBias - 1),      // 0.5
      Make(1, 0),                                // smallest denormal
      Make(kAllOnes >> 1, 0),                    // largest denormal
      Make(kIntegerBit >> 1, 0),
      Make(kIntegerBit, 0),  // pseudo-denormals
      Make(kAllOnes, 0),
      Make(kIntegerBit, 1),  // smallest normal
      Make(kAllOnes, 1),
      Make(kAllOnes, kTopFiniteExponent),  // largest finite
      Make(kIntegerBit, kTopFiniteExponent),
      Make(0xAAAAAAAAAAAAAAABu, kExtendedBias - 2),  // 1/3
      Make(0xC000000000000000u, kInfinityExponent),  // quiet NaNs
      Make(0xC000000000000001u, kInfinityExponent),
      Make(kAllOnes, kInfinityExponent),
      Make(0x8000000000000001u, kInfinityExponent),  // signalling NaNs
      Make(0xBFFFFFFFFFFFFFFFu, kInfinityExponent),
      Make(0x8000000000000100u, kInfinityExponent),
      Make(0x4000000000000000u, kExtendedBias),  // unnormals
      Make(1, kTopFiniteExponent),
      Make(0, kExtendedBias),                        // pseudo-zero
      Make(0, kInfinityExponent),                    // pseudo-infinity
      Make(0x4000000000000000u, kInfinityExponent),  // pseudo-NaNs
      Make(1, kInfinityExponent),
  };
  for (const Extended& x : positive) {
    values.push_back(x);
    values.push_back(ExtendedNegate(x));
  }
  return values;
}

// a * b, b * a, a / b and b / a.
inline void Pair(ExtendedOperations& ops, Extended a, Extended b) {
  ops.Multiply(a, b);
  ops.Multiply(b, a);
  ops.Divide(a, b);
  ops.Divide(b, a);
}

// ---- The groups ----

inline void IntegersConvert(ExtendedOperations& ops) {
  Generator g(kSeed);
  const std::int64_t edges[] = {0, 1, -1, 2, -2, 3, INT64_MAX, INT64_MIN, INT64_MIN + 1,
                                INT64_MAX - 1, 999999999999999999, -999999999999999999};
  for (const std::int64_t n : edges) ops.FromInt64(n);
  for (int shift = 0; shift < 64; ++shift) {  // every bit length
    // In unsigned arithmetic, modulo 2^64: at 2^63 the neighbours and the
    // negations wrap instead of overflowing a signed integer.
    const std::uint64_t power = std::uint64_t{1} << shift;
    for (const std::uint64_t bits : {power, power - 1, power + 1}) {
      ops.FromInt64(static_cast<std::int64_t>(bits));
      ops.FromInt64(static_cast<std::int64_t>(0 - bits));
    }
  }
  for (int i = 0; i < 200000; ++i) ops.FromInt64(static_cast<std::int64_t>(g.Sparse()));
}

inline void ProductsAndQuotientsOverTheWholeRange(ExtendedOperations& ops) {
  Generator g(kSeed);
  for (int i = 0; i < 400000; ++i) {
    const Extended a = RandomNormalBetween(g, 1, kTopFiniteExponent);
    const Extended b = RandomNormalBetween(g, 1, kTopFiniteExponent);
    Pair(ops, a, b);
  }
  // Operands near 1, where nothing overflows and every bit of the rounding counts.
  for (int i = 0; i < 400000; ++i) {
    const Extended a = RandomNormalBetween(g, kExtendedBias - 70, kExtendedBias + 70);
    const Extended b = RandomNormalBetween(g, kExtendedBias - 70, kExtendedBias + 70);
    Pair(ops, a, b);
  }
}

inline void ProductsAndQuotientsAtTheEdgesOfTheRange(ExtendedOperations& ops) {
  Generator g(kSeed);
  constexpr int kLargest = kTopFiniteExponent - kExtendedBias;  // 16383, unbiased
  constexpr int kSmallest = 1 - kExtendedBias;                  // -16382, unbiased
  for (int i = 0; i < 300000; ++i) {
    // The unbiased exponent of the exact result, before normalisation:
    // around the largest one, or from the smallest normal one down past the
    // last denormal bit.
    const int target = g.Coin() ? g.Between(kLargest - 2, kLargest + 1) : g.Between(kSmallest - 68, kSmallest + 1);
    // a * b with exponents adding up to target.
    const int a = g.Between(std::max(kSmallest, target - kLargest), std::min(kLargest, target - kSmallest));
    const Extended factor = RandomNormal(g, a + kExtendedBias);
    const Extended other_factor = RandomNormal(g, target - a + kExtendedBias);
    ops.Multiply(factor, other_factor);
    // c / d with exponents differing by target.
    const int d = g.Between(std::max(kSmallest, kSmallest - target), std::min(kLargest, kLargest - target));
    const Extended dividend = RandomNormal(g, target + d + kExtendedBias);
    const Extended divisor = RandomNormal(g, d + kExtendedBias);
    ops.Divide(dividend, divisor);
  }
  // Denormal operands against every scale, so that results land anywhere.
  for (int i = 0; i < 100000; ++i) {
    const std::uint64_t significand = RandomSignificand(g);
    const int shift = g.Between(1, 63);
    const Extended denormal = Make(significand >> shift, 0, g.Coin());
    const int exponent =
        g.Coin() ? g.Between(1, kTopFiniteExponent) : g.Between(kExtendedBias - 10, kExtendedBias + 80);
    Pair(ops, denormal, RandomNormal(g, exponent));
    const std::uint64_t other_significand = RandomSignificand(g);
    const int other_shift = g.Between(1, 63);
    Pair(ops, denormal, Make(other_significand >> other_shift, 0));
  }
}

inline void ProductsAtAndAroundTiesOfTheLastBit(ExtendedOperations& ops) {
  Generator g(kSeed);
  for (int i = 0; i < 20000; ++i) {
    // a * (1 + 2^-t) adds a's last t bits, shifted, below a's last bit: when
    // they read 100...0 the product is a tie (or, after a carry into a new
    // top bit, close to one).
    const int t = g.Between(1, 63);
    const std::uint64_t half = std::uint64_t{1} << (t - 1);
    const std::uint64_t low_mask = (std::uint64_t{1} << t) - 1;
    const std::uint64_t top = (g.Next() | kIntegerBit) & ~low_mask;
    const Extended factor = Make(kIntegerBit | (kIntegerBit >> t), kExtendedBias, g.Coin());
    for (const std::uint64_t low : {half, half - 1, half + 1, std::uint64_t{0}, low_mask}) {
      const Extended a = Make(top | (low & low_mask), g.Between(kExtendedBias - 80, kExtendedBias + 80));
      Pair(ops, a, factor);
    }
  }
  // Small odd factors: (2^63 + k) * m has its discarded bits in the last
  // few places, ties among them.
  for (std::uint64_t k = 0; k < 64; ++k) {
    for (std::int64_t m = 3; m < 200; m += 2) {
      const Extended factor = ops.FromInt64(m);
      Pair(ops, Make(kIntegerBit + k, kExtendedBias + 63), factor);
      Pair(ops, Make(kAllOnes - k, kExtendedBias + 63), factor);
    }
  }
  // Gradual underflow: a * 2^k and a / 2^-k are exact, then lose a's last s
  // bits to denormalisation; those bits set to a tie and its neighbours.
  constexpr int kExponentA = -100;  // unbiased; keeps 2^k normal
  for (int s = 1; s <= 66; ++s) {
    const int k = 1 - kExtendedBias - s - kExponentA;
    const std::uint64_t low_mask = s >= 64 ? kAllOnes : (std::uint64_t{1} << s) - 1;
    const std::uint64_t half = s > 64 ? 0 : std::uint64_t{1} << (s - 1);
    for (int i = 0; i < 300; ++i) {
      const std::uint64_t top = s >= 64 ? kIntegerBit : (g.Next() | kIntegerBit) & ~low_mask;
      for (const std::uint64_t low : {half, half - 1, half + 1, std::uint64_t{0}, low_mask}) {
        const Extended a = Make(top | (low & low_mask), kExponentA + kExtendedBias, g.Coin());
        ops.Multiply(a, Make(kIntegerBit, k + kExtendedBias));
        ops.Divide(a, Make(kIntegerBit, -k + kExtendedBias));
      }
    }
  }
}

// x / 2 modulo an odd m, for x < m.
inline std::uint64_t HalfModulo(std::uint64_t x, std::uint64_t m) {
  return (x & 1) == 0 ? x / 2 : x / 2 + m / 2 + 1;  // (x + m) / 2 without overflow
}

// A dividend a < b with a * 2^k = r (mod b): the quotient a / b then lies r / b
// of a unit above a multiple of 2^-k, or below one for r close to b. With
// 2^-k the place of the rounding bit, the rest below it is all but zero: the
// hardest case for rounding a quotient. b must be odd; gives 0 when the
// dividend is no normal significand.
inline std::uint64_t NearTieDividend(std::uint64_t b, int k, std::uint64_t r) {
  std::uint64_t a = r % b;
  for (int i = 0; i < k; ++i) a = HalfModulo(a, b);
  return (a & kIntegerBit) != 0 ? a : 0;
}

inline void QuotientsJustBesideTiesOfTheLastBit(ExtendedOperations& ops) {
  Generator g(kSeed);
  constexpr int kDivisorExponent = 100;  // unbiased; keeps the dividend normal
  for (int i = 0; i < 40000; ++i) {
    const std::uint64_t b = g.Next() | kIntegerBit | 1;
    // k = 65: 64 kept bits and the rounding bit of a normal quotient; below,
    // a denormal quotient keeping k - 1 bits.
    const int k = g.Coin() ? 65 : g.Between(2, 65);
    const std::uint64_t distance = 1 + g.Next() % 3;
    const std::uint64_t r = g.Coin() ? distance : b - distance;
    const std::uint64_t a = NearTieDividend(b, k, r);
    if (a == 0) continue;
    // The quotient's top bit is at 2^-1 (a < b); its biased exponent is
    // 1 - (65 - k) once the difference of exponents puts it there.
    const int a_exponent = kDivisorExponent + (1 - kExtendedBias) - (65 - k) + 1;
    const bool negative = g.Coin();
    ops.Divide(Make(a, a_exponent + kExtendedBias, negative), Make(b, kDivisorExponent + kExtendedBias));
    if (k == 65) {  // the same at ordinary exponents, away from the bottom
      const int e = g.Between(-200, 200);
      ops.Divide(Make(a, e + kExtendedBias, negative), Make(b, e + kExtendedBias));
    }
  }
}

inline void PowerOfTenTableAndEveryStepOfDecimalScaling(ExtendedOperations& ops) {
  Generator g(kSeed);
  std::vector<Extended> table;
  for (const std::uint32_t power : PowerOfTenTable.small_powers) table.push_back(ops.FromInt64(power));
  for (const Extended& power : PowerOfTenTable.large_powers) table.push_back(power);
  for (const Extended& a : table) {
    for (const Extended& b : table) Pair(ops, a, b);
    ops.ToInt64(a);
  }

  // Mantissas of decimal literals: up to 18 digits, below 10^18.
  std::vector<std::int64_t> mantissas = {
      1, 2, 5, 9, 99999999, 100000000000000000, 999999999999999999, 123456789012345678};
  for (int i = 0; i < 24; ++i) {
    std::int64_t digits = 0;
    for (int d = g.Between(1, 18); d > 0; --d) digits = digits * 10 + g.Below(10);
    mantissas.push_back(digits == 0 ? 7 : digits);
  }

  const Extended one = ops.FromInt64(1);
  for (int n = 1; n <= 4950; ++n) {
    // The steps of ScaleByPowerOfTen(1, n): at most one factor 10^4096, then
    // 10^(n mod 8) times T_j for each set bit j of n div 8, then the product.
    Extended x = one;
    int rest = n;
    if (rest > 4096) {
      x = ops.Multiply(x, PowerOfTenTable.large_powers[kLargePowerCount - 1]);
      rest -= 4096;
    }
    const std::int64_t small_power = PowerOfTenTable.small_powers[rest % kSmallPowerCount];
    Extended power = ops.FromInt64(small_power);
    for (int j = 0, eights = rest / kSmallPowerCount; eights != 0; ++j, eights >>= 1) {
      if ((eights & 1) != 0) {
        power = ops.Multiply(power, PowerOfTenTable.large_powers[j]);
      }
    }
    const Extended scale = rest == 0 ? x : ops.Multiply(x, power);
    ASSERT_EQ(scale, ScaleByPowerOfTen(one, n)) << "the steps above no longer mirror the scaling, n = " << n;
    // M x 10^n and M / 10^n, the last rounding of a decimal literal.
    for (const std::int64_t m : mantissas) {
      const Extended real_m = ops.FromInt64(m);
      ops.Multiply(real_m, scale);
      ops.Divide(real_m, scale);
    }
  }
}

inline void ZerosInfinitiesNaNsAndUnsupportedEncodings(ExtendedOperations& ops) {
  Generator g(kSeed);
  const std::vector<Extended> specials = SpecialValues();
  for (const Extended& a : specials) {
    for (const Extended& b : specials) Pair(ops, a, b);
    for (int i = 0; i < 50; ++i) Pair(ops, a, RandomNormalBetween(g, 1, kTopFiniteExponent));
  }
}

inline void NaNOperandsPassOn(ExtendedOperations& ops) {
  Generator g(kSeed);
  const std::vector<Extended> specials = SpecialValues();
  for (int i = 0; i < 100000; ++i) {
    // Quiet or signalling, with payloads from a single bit to all of them.
    const std::uint64_t payload = g.Sparse() & (kAllOnes >> 2);
    const std::uint64_t quiet = g.Coin() ? kQuiet : 0;
    const bool negative = g.Coin();
    const Extended nan =
        Make(kIntegerBit | quiet | (payload == 0 && quiet == 0 ? 1 : payload), kInfinityExponent, negative);
    switch (g.Below(4)) {
      case 0: {  // two NaNs
        const std::uint64_t other_payload = g.Sparse() | 1;
        const std::uint64_t other_quiet = g.Coin() ? kQuiet : 0;
        const bool other_negative = g.Coin();
        const Extended other = Make(kIntegerBit | other_quiet | (other_payload & (kAllOnes >> 2)),
                                    kInfinityExponent, other_negative);
        Pair(ops, nan, other);
        break;
      }
      case 1:  // the same NaN of either sign, or its quiet twin
        Pair(ops, nan, ExtendedNegate(nan));
        Pair(ops, nan, Extended{nan.significand | kQuiet, nan.sign_exponent});
        Pair(ops, nan,
             Extended{nan.significand ^ kQuiet, static_cast<std::uint16_t>(nan.sign_exponent ^ kSignBit)});
        break;
      case 2:
        Pair(ops, nan, specials[static_cast<std::size_t>(g.Below(static_cast<int>(specials.size())))]);
        break;
      default:
        Pair(ops, nan, RandomNormalBetween(g, 1, kTopFiniteExponent));
        break;
    }
  }
}

inline void RoundingToInt64AtItsBoundaries(ExtendedOperations& ops) {
  Generator g(kSeed);
  const Extended edges[] = {
      // The top of the range: 2^63 - 0.5 is a tie that rounds to 2^63.
      Nearest("9223372036854775808"), Nearest("9223372036854775807.5"), Nearest("9223372036854775807"),
      Nearest("9223372036854775806.5"), Nearest("9223372036854775806"), Nearest("18446744073709551616"),
      // Ties to even and their neighbours.
      Nearest("0.5"), Nearest("1.5"), Nearest("2.5"), Nearest("3.5"), Nearest("4611686018427387904.5"),
      Nearest("4503599627370497.5"), Nearest("9007199254740993.5"),
      // Small magnitudes.
      Nearest("1"), Nearest("0.25"), Nearest("0.75"), Biased(kIntegerBit, -70)};
  for (const Extended edge : edges) {
    for (const Extended x : {edge, ExtendedNegate(edge)}) {
      ops.ToInt64(x);
      ops.ToInt64(Neighbour(x, 1));
      ops.ToInt64(Neighbour(x, -1));
    }
  }
  for (const Extended& x : SpecialValues()) ops.ToInt64(x);

  // Every exponent around the integer range: random significands, and
  // fractions of exactly one half and its neighbours.
  for (int exponent = -3; exponent <= 66; ++exponent) {
    for (int i = 0; i < 3000; ++i) {
      const Extended x = RandomNormal(g, exponent + kExtendedBias);
      ops.ToInt64(x);
      if (exponent >= 0 && exponent <= 62) {
        const int fraction_bits = 63 - exponent;
        const std::uint64_t low_mask = (std::uint64_t{1} << fraction_bits) - 1;
        const Extended tie{(x.significand & ~low_mask) | (std::uint64_t{1} << (fraction_bits - 1)), x.sign_exponent};
        ops.ToInt64(tie);
        ops.ToInt64(Neighbour(tie, 1));
        ops.ToInt64(Neighbour(tie, -1));
      }
    }
  }
  // Denormals and pseudo-denormals.
  for (int i = 0; i < 1000; ++i) {
    const std::uint64_t significand = g.Sparse();
    ops.ToInt64(Make(significand, 0, g.Coin()));
  }
}

struct Group {
  const char* name;
  void (*run)(ExtendedOperations&);
};

inline constexpr Group kGroups[] = {
    {"IntegersConvert", IntegersConvert},
    {"ProductsAndQuotientsOverTheWholeRange", ProductsAndQuotientsOverTheWholeRange},
    {"ProductsAndQuotientsAtTheEdgesOfTheRange", ProductsAndQuotientsAtTheEdgesOfTheRange},
    {"ProductsAtAndAroundTiesOfTheLastBit", ProductsAtAndAroundTiesOfTheLastBit},
    {"QuotientsJustBesideTiesOfTheLastBit", QuotientsJustBesideTiesOfTheLastBit},
    {"PowerOfTenTableAndEveryStepOfDecimalScaling", PowerOfTenTableAndEveryStepOfDecimalScaling},
    {"ZerosInfinitiesNaNsAndUnsupportedEncodings", ZerosInfinitiesNaNsAndUnsupportedEncodings},
    {"NaNOperandsPassOn", NaNOperandsPassOn},
    {"RoundingToInt64AtItsBoundaries", RoundingToInt64AtItsBoundaries},
};

// The test name of a group, for INSTANTIATE_TEST_SUITE_P.
inline std::string GroupName(const ::testing::TestParamInfo<Group>& param) { return param.param.name; }

}  // namespace extended_cases

#endif  // VORKA_TESTS_EXTENDED_CASES_H_
