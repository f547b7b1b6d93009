// The software extended arithmetic against the x87 unit, bit for bit, over
// generated inputs: the whole exponent range, products and quotients at the
// edges of overflow and gradual underflow, ties and near-ties at the last
// bit, the power-of-ten table and every step of decimal scaling, the integer
// boundaries of the conversion to int64, and zeros, infinities, NaNs and the
// encodings the unit rejects. The inputs come from a fixed-seed generator, so
// a failure reproduces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "convert/convert.h"
#include "convert/extended.h"
#include "convert/extended_soft.h"
#include "convert/power_of_ten_table.h"
#include "extended_testing.h"
#include "platform/fpu.h"

namespace {

constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};
constexpr int kTopFiniteExponent = 0x7FFE;  // biased
constexpr int kInfinityExponent = 0x7FFF;   // biased
constexpr std::uint64_t kQuiet = std::uint64_t{1} << 62;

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

 private:
  std::uint64_t state_;
};

// An extended real from its significand and biased exponent.
Extended Make(std::uint64_t significand, int biased_exponent, bool negative = false) {
  return Extended{significand,
                  static_cast<std::uint16_t>((negative ? kSignBit : 0) | biased_exponent)};
}

int BiasedExponent(Extended x) { return x.sign_exponent & 0x7FFF; }

// A normal significand, drawn so that the rounding sees all kinds of bit
// patterns: uniform, near a power of two, near all ones, and very sparse
// (whose products are often exact or exact ties).
std::uint64_t RandomSignificand(Generator& g) {
  switch (g.Below(4)) {
    case 0:
      return g.Next() | kIntegerBit;
    case 1:
      return kIntegerBit | (g.Next() >> g.Below(64));
    case 2:
      return ~(g.Next() >> g.Below(64)) | kIntegerBit;
    default:
      return kIntegerBit | (std::uint64_t{1} << g.Below(64)) | (std::uint64_t{1} << g.Below(64));
  }
}

Extended RandomNormal(Generator& g, int biased_exponent) {
  return Make(RandomSignificand(g), biased_exponent, g.Coin());
}

// The next extended real up or down in magnitude from a normal x.
Extended Neighbour(Extended x, int direction) {
  if (direction > 0) {
    if (x.significand == kAllOnes)
      return Make(kIntegerBit, BiasedExponent(x) + 1, x.sign_exponent & kSignBit);
    return Extended{x.significand + 1, x.sign_exponent};
  }
  if (x.significand == kIntegerBit)
    return Make(kAllOnes, BiasedExponent(x) - 1, x.sign_exponent & kSignBit);
  return Extended{x.significand - 1, x.sign_exponent};
}

// Zeros, infinities, the ends of the denormal and normal ranges, NaNs of
// both kinds with various payloads, and the encodings the x87 unit does not
// support as operands (unnormals, pseudo-zeros, pseudo-infinities,
// pseudo-NaNs, and pseudo-denormals, which it does accept).
std::vector<Extended> SpecialValues() {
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

std::string Show(Extended x) { return ::testing::PrintToString(x); }

class ExtendedAgreementTest : public ::testing::Test {
 protected:
  // The process's arithmetic mode, as start-up sets it.
  void SetUp() override { LoadFloatingPointControlWord(kExtendedControlWord); }

  void TearDown() override {
    if (mismatches_ > kReportedMismatches) {
      ADD_FAILURE() << mismatches_ << " mismatches in all (the first " << kReportedMismatches
                    << " are shown)";
    }
  }

  void Mismatch(const std::string& what, const std::string& x87, const std::string& soft) {
    if (++mismatches_ <= kReportedMismatches) {
      ADD_FAILURE() << what << ": x87 " << x87 << ", software " << soft;
    }
  }

  void CheckMultiply(Extended a, Extended b) {
    const Extended x87 = ExtendedMultiply(a, b);
    const Extended soft = SoftExtendedMultiply(a, b);
    if (!(x87 == soft)) Mismatch(Show(a) + " * " + Show(b), Show(x87), Show(soft));
  }

  // One step of a chain of products: checked, and the agreed result passed on.
  Extended Multiply(Extended a, Extended b) {
    CheckMultiply(a, b);
    return ExtendedMultiply(a, b);
  }

  void CheckDivide(Extended a, Extended b) {
    const Extended x87 = ExtendedDivide(a, b);
    const Extended soft = SoftExtendedDivide(a, b);
    if (!(x87 == soft)) Mismatch(Show(a) + " / " + Show(b), Show(x87), Show(soft));
  }

  // a * b, b * a, a / b and b / a.
  void CheckPair(Extended a, Extended b) {
    CheckMultiply(a, b);
    CheckMultiply(b, a);
    CheckDivide(a, b);
    CheckDivide(b, a);
  }

  // m x p and m / p in one call, p = first x the factors: the x87 unit's
  // register chain and the software chain against the separate steps.
  void CheckScaling(std::int64_t m, std::int64_t first, const std::vector<const Extended*>& factors,
                    Extended product_by_steps, Extended quotient_by_steps) {
    const int count = static_cast<int>(factors.size());
    const std::string what = std::to_string(m) + " by " + std::to_string(first) + " and " +
                             std::to_string(count) + " factors";
    const Extended x87_product = ExtendedMultiplyByProduct(m, first, factors.data(), count);
    const Extended soft_product = SoftExtendedMultiplyByProduct(m, first, factors.data(), count);
    if (!(x87_product == soft_product && x87_product == product_by_steps)) {
      Mismatch(what + " (times), steps " + Show(product_by_steps), Show(x87_product), Show(soft_product));
    }
    const Extended x87_quotient = ExtendedDivideByProduct(m, first, factors.data(), count);
    const Extended soft_quotient = SoftExtendedDivideByProduct(m, first, factors.data(), count);
    if (!(x87_quotient == soft_quotient && x87_quotient == quotient_by_steps)) {
      Mismatch(what + " (over), steps " + Show(quotient_by_steps), Show(x87_quotient),
               Show(soft_quotient));
    }
  }

  void CheckToInt64(Extended x) {
    const std::int64_t x87 = ExtendedToInt64(x);
    const std::int64_t soft = SoftExtendedToInt64(x);
    if (x87 != soft) {
      Mismatch("ToInt64 " + Show(x), std::to_string(x87), std::to_string(soft));
    }
  }

  void CheckFromInt64(std::int64_t n) {
    const Extended x87 = ExtendedFromInt64(n);
    const Extended soft = SoftExtendedFromInt64(n);
    if (!(x87 == soft)) Mismatch("FromInt64 " + std::to_string(n), Show(x87), Show(soft));
  }

  static constexpr int kReportedMismatches = 20;
  int mismatches_ = 0;
  Generator generator_{0x5EED0F10A7u};
};

TEST_F(ExtendedAgreementTest, IntegersConvertAlike) {
  const std::int64_t edges[] = {0, 1, -1, 2, -2, 3, INT64_MAX, INT64_MIN, INT64_MIN + 1,
                                INT64_MAX - 1, 999999999999999999, -999999999999999999};
  for (const std::int64_t n : edges) CheckFromInt64(n);
  for (int shift = 0; shift < 64; ++shift) {  // every bit length
    // In unsigned arithmetic, modulo 2^64: at 2^63 the neighbours and the
    // negations wrap instead of overflowing a signed integer.
    const std::uint64_t power = std::uint64_t{1} << shift;
    for (const std::uint64_t bits : {power, power - 1, power + 1}) {
      CheckFromInt64(static_cast<std::int64_t>(bits));
      CheckFromInt64(static_cast<std::int64_t>(0 - bits));
    }
  }
  for (int i = 0; i < 200000; ++i) {
    CheckFromInt64(static_cast<std::int64_t>(generator_.Next() >> generator_.Below(64)));
  }
}

TEST_F(ExtendedAgreementTest, ProductsAndQuotientsOverTheWholeRange) {
  for (int i = 0; i < 400000; ++i) {
    const Extended a = RandomNormal(generator_, generator_.Between(1, kTopFiniteExponent));
    const Extended b = RandomNormal(generator_, generator_.Between(1, kTopFiniteExponent));
    CheckPair(a, b);
  }
  // Operands near 1, where nothing overflows and every bit of the rounding counts.
  for (int i = 0; i < 400000; ++i) {
    const Extended a =
        RandomNormal(generator_, generator_.Between(kExtendedBias - 70, kExtendedBias + 70));
    const Extended b =
        RandomNormal(generator_, generator_.Between(kExtendedBias - 70, kExtendedBias + 70));
    CheckPair(a, b);
  }
}

TEST_F(ExtendedAgreementTest, ProductsAndQuotientsAtTheEdgesOfTheRange) {
  constexpr int kLargest = kTopFiniteExponent - kExtendedBias;  // 16383, unbiased
  constexpr int kSmallest = 1 - kExtendedBias;                  // -16382, unbiased
  for (int i = 0; i < 300000; ++i) {
    // The unbiased exponent of the exact result, before normalisation:
    // around the largest one, or from the smallest normal one down past the
    // last denormal bit.
    const int target = generator_.Coin() ? generator_.Between(kLargest - 2, kLargest + 1)
                                         : generator_.Between(kSmallest - 68, kSmallest + 1);
    // a * b with exponents adding up to target.
    const int a = generator_.Between(std::max(kSmallest, target - kLargest),
                                     std::min(kLargest, target - kSmallest));
    CheckMultiply(RandomNormal(generator_, a + kExtendedBias),
                  RandomNormal(generator_, target - a + kExtendedBias));
    // c / d with exponents differing by target.
    const int d = generator_.Between(std::max(kSmallest, kSmallest - target),
                                     std::min(kLargest, kLargest - target));
    CheckDivide(RandomNormal(generator_, target + d + kExtendedBias),
                RandomNormal(generator_, d + kExtendedBias));
  }
  // Denormal operands against every scale, so that results land anywhere.
  for (int i = 0; i < 100000; ++i) {
    const Extended denormal =
        Make(RandomSignificand(generator_) >> generator_.Between(1, 63), 0, generator_.Coin());
    const int exponent = generator_.Coin()
                             ? generator_.Between(1, kTopFiniteExponent)
                             : generator_.Between(kExtendedBias - 10, kExtendedBias + 80);
    CheckPair(denormal, RandomNormal(generator_, exponent));
    CheckPair(denormal, Make(RandomSignificand(generator_) >> generator_.Between(1, 63), 0));
  }
}

TEST_F(ExtendedAgreementTest, ProductsAtAndAroundTiesOfTheLastBit) {
  for (int i = 0; i < 20000; ++i) {
    // a * (1 + 2^-t) adds a's last t bits, shifted, below a's last bit: when
    // they read 100...0 the product is a tie (or, after a carry into a new
    // top bit, close to one).
    const int t = generator_.Between(1, 63);
    const std::uint64_t half = std::uint64_t{1} << (t - 1);
    const std::uint64_t low_mask = (std::uint64_t{1} << t) - 1;
    const std::uint64_t top = (generator_.Next() | kIntegerBit) & ~low_mask;
    const Extended factor =
        Make(kIntegerBit | (kIntegerBit >> t), kExtendedBias, generator_.Coin());
    for (const std::uint64_t low : {half, half - 1, half + 1, std::uint64_t{0}, low_mask}) {
      const Extended a =
          Make(top | (low & low_mask), generator_.Between(kExtendedBias - 80, kExtendedBias + 80));
      CheckPair(a, factor);
    }
  }
  // Small odd factors: (2^63 + k) * m has its discarded bits in the last
  // few places, ties among them.
  for (std::uint64_t k = 0; k < 64; ++k) {
    for (std::int64_t m = 3; m < 200; m += 2) {
      CheckPair(Make(kIntegerBit + k, kExtendedBias + 63), ExtendedFromInt64(m));
      CheckPair(Make(kAllOnes - k, kExtendedBias + 63), ExtendedFromInt64(m));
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
      const std::uint64_t top =
          s >= 64 ? kIntegerBit : (generator_.Next() | kIntegerBit) & ~low_mask;
      for (const std::uint64_t low : {half, half - 1, half + 1, std::uint64_t{0}, low_mask}) {
        const Extended a =
            Make(top | (low & low_mask), kExponentA + kExtendedBias, generator_.Coin());
        CheckMultiply(a, Make(kIntegerBit, k + kExtendedBias));
        CheckDivide(a, Make(kIntegerBit, -k + kExtendedBias));
      }
    }
  }
}

// x / 2 modulo an odd m, for x < m.
std::uint64_t HalfModulo(std::uint64_t x, std::uint64_t m) {
  return (x & 1) == 0 ? x / 2 : x / 2 + m / 2 + 1;  // (x + m) / 2 without overflow
}

// A dividend a < b with a * 2^k = r (mod b): the quotient a / b then lies r / b
// of a unit above a multiple of 2^-k, or below one for r close to b. With
// 2^-k the place of the rounding bit, the rest below it is all but zero: the
// hardest case for rounding a quotient. b must be odd; gives 0 when the
// dividend is no normal significand.
std::uint64_t NearTieDividend(std::uint64_t b, int k, std::uint64_t r) {
  std::uint64_t a = r % b;
  for (int i = 0; i < k; ++i) a = HalfModulo(a, b);
  return (a & kIntegerBit) != 0 ? a : 0;
}

TEST_F(ExtendedAgreementTest, QuotientsJustBesideTiesOfTheLastBit) {
  constexpr int kDivisorExponent = 100;  // unbiased; keeps the dividend normal
  for (int i = 0; i < 40000; ++i) {
    const std::uint64_t b = generator_.Next() | kIntegerBit | 1;
    // k = 65: 64 kept bits and the rounding bit of a normal quotient; below,
    // a denormal quotient keeping k - 1 bits.
    const int k = generator_.Coin() ? 65 : generator_.Between(2, 65);
    const std::uint64_t distance = 1 + generator_.Next() % 3;
    const std::uint64_t r = generator_.Coin() ? distance : b - distance;
    const std::uint64_t a = NearTieDividend(b, k, r);
    if (a == 0) continue;
    // The quotient's top bit is at 2^-1 (a < b); its biased exponent is
    // 1 - (65 - k) once the difference of exponents puts it there.
    const int a_exponent = kDivisorExponent + (1 - kExtendedBias) - (65 - k) + 1;
    const bool negative = generator_.Coin();
    CheckDivide(Make(a, a_exponent + kExtendedBias, negative),
                Make(b, kDivisorExponent + kExtendedBias));
    if (k == 65) {  // the same at ordinary exponents, away from the bottom
      const int e = generator_.Between(-200, 200);
      CheckDivide(Make(a, e + kExtendedBias, negative), Make(b, e + kExtendedBias));
    }
  }
}

TEST_F(ExtendedAgreementTest, PowerOfTenTableAndEveryStepOfDecimalScaling) {
  std::vector<Extended> table;
  for (const std::uint32_t power : PowerOfTenTable.small_powers) {
    table.push_back(ExtendedFromInt64(power));
  }
  for (const Extended& power : PowerOfTenTable.large_powers) table.push_back(power);
  for (const Extended& a : table) {
    for (const Extended& b : table) CheckPair(a, b);
    CheckToInt64(a);
  }

  // Mantissas of decimal literals: up to 18 digits, below 10^18.
  std::vector<std::int64_t> mantissas = {
      1, 2, 5, 9, 99999999, 100000000000000000, 999999999999999999, 123456789012345678};
  for (int i = 0; i < 24; ++i) {
    std::int64_t digits = 0;
    for (int d = generator_.Between(1, 18); d > 0; --d) digits = digits * 10 + generator_.Below(10);
    mantissas.push_back(digits == 0 ? 7 : digits);
  }

  const Extended one = ExtendedFromInt64(1);
  for (int n = 1; n <= 4950; ++n) {
    // The steps of ScaleByPowerOfTen(1, n): at most one factor 10^4096, then
    // 10^(n mod 8) times T_j for each set bit j of n div 8, then the product.
    Extended x = one;
    int rest = n;
    if (rest > 4096) {
      x = Multiply(x, PowerOfTenTable.large_powers[kLargePowerCount - 1]);
      rest -= 4096;
    }
    const std::int64_t small_power = PowerOfTenTable.small_powers[rest % kSmallPowerCount];
    Extended power = ExtendedFromInt64(small_power);
    std::vector<const Extended*> factors;  // the same chain, for the one-call forms
    for (int j = 0, eights = rest / kSmallPowerCount; eights != 0; ++j, eights >>= 1) {
      if ((eights & 1) != 0) {
        power = Multiply(power, PowerOfTenTable.large_powers[j]);
        factors.push_back(&PowerOfTenTable.large_powers[j]);
      }
    }
    if (n > 4096) factors.push_back(&PowerOfTenTable.large_powers[kLargePowerCount - 1]);
    const Extended scale = rest == 0 ? x : Multiply(x, power);
    ASSERT_EQ(scale, ScaleByPowerOfTen(one, n))
        << "the steps above no longer mirror the scaling, n = " << n;
    // M x 10^n and M / 10^n, the last rounding of a decimal literal, step by
    // step and in one call (the unit's register chain, the software chain).
    for (const std::int64_t m : mantissas) {
      CheckMultiply(ExtendedFromInt64(m), scale);
      CheckDivide(ExtendedFromInt64(m), scale);
      CheckScaling(m, small_power, factors, ExtendedMultiply(ExtendedFromInt64(m), scale),
                   ExtendedDivide(ExtendedFromInt64(m), scale));
    }
  }
}

TEST_F(ExtendedAgreementTest, ZerosInfinitiesNaNsAndUnsupportedEncodings) {
  const std::vector<Extended> specials = SpecialValues();
  for (const Extended& a : specials) {
    for (const Extended& b : specials) CheckPair(a, b);
    for (int i = 0; i < 50; ++i) {
      CheckPair(a, RandomNormal(generator_, generator_.Between(1, kTopFiniteExponent)));
    }
  }
}

TEST_F(ExtendedAgreementTest, NaNOperandsPassOnAlike) {
  const std::vector<Extended> specials = SpecialValues();
  for (int i = 0; i < 100000; ++i) {
    // Quiet or signalling, with payloads from a single bit to all of them.
    const std::uint64_t payload = (generator_.Next() >> generator_.Below(64)) & (kAllOnes >> 2);
    const std::uint64_t quiet = generator_.Coin() ? kQuiet : 0;
    const Extended nan = Make(kIntegerBit | quiet | (payload == 0 && quiet == 0 ? 1 : payload),
                              kInfinityExponent, generator_.Coin());
    switch (generator_.Below(4)) {
      case 0: {  // two NaNs
        const std::uint64_t other_payload = (generator_.Next() >> generator_.Below(64)) | 1;
        const Extended other =
            Make(kIntegerBit | (generator_.Coin() ? kQuiet : 0) | (other_payload & (kAllOnes >> 2)),
                 kInfinityExponent, generator_.Coin());
        CheckPair(nan, other);
        break;
      }
      case 1:  // the same NaN of either sign, or its quiet twin
        CheckPair(nan, ExtendedNegate(nan));
        CheckPair(nan, Extended{nan.significand | kQuiet, nan.sign_exponent});
        CheckPair(nan, Extended{nan.significand ^ kQuiet,
                                static_cast<std::uint16_t>(nan.sign_exponent ^ kSignBit)});
        break;
      case 2:
        CheckPair(nan, specials[generator_.Below(static_cast<int>(specials.size()))]);
        break;
      default:
        CheckPair(nan, RandomNormal(generator_, generator_.Between(1, kTopFiniteExponent)));
        break;
    }
  }
}

TEST_F(ExtendedAgreementTest, RoundingToInt64AtItsBoundaries) {
  const long double edges[] = {
      // The top of the range: 2^63 - 0.5 is a tie that rounds to 2^63.
      0x1p63L, 0x1p63L - 0.5L, 0x1p63L - 1, 0x1p63L - 1.5L, 0x1p63L - 2, 0x1p64L,
      // Ties to even and their neighbours.
      0.5L, 1.5L, 2.5L, 3.5L, 0x1p62L + 0.5L, 4503599627370497.5L, 9007199254740993.5L,
      // Small magnitudes.
      1, 0.25L, 0.75L, 0x1p-70L};
  for (const long double edge : edges) {
    for (const Extended x : {FromLongDouble(edge), FromLongDouble(-edge)}) {
      CheckToInt64(x);
      CheckToInt64(Neighbour(x, 1));
      CheckToInt64(Neighbour(x, -1));
    }
  }
  for (const Extended& x : SpecialValues()) CheckToInt64(x);

  // Every exponent around the integer range: random significands, and
  // fractions of exactly one half and its neighbours.
  for (int exponent = -3; exponent <= 66; ++exponent) {
    for (int i = 0; i < 3000; ++i) {
      const Extended x = RandomNormal(generator_, exponent + kExtendedBias);
      CheckToInt64(x);
      if (exponent >= 0 && exponent <= 62) {
        const int fraction_bits = 63 - exponent;
        const std::uint64_t low_mask = (std::uint64_t{1} << fraction_bits) - 1;
        const Extended tie{(x.significand & ~low_mask) | (std::uint64_t{1} << (fraction_bits - 1)),
                           x.sign_exponent};
        CheckToInt64(tie);
        CheckToInt64(Neighbour(tie, 1));
        CheckToInt64(Neighbour(tie, -1));
      }
    }
  }
  // Denormals and pseudo-denormals.
  for (int i = 0; i < 1000; ++i) {
    CheckToInt64(Make(generator_.Next() >> generator_.Below(64), 0, generator_.Coin()));
  }
}

}  // namespace
