// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The extended real and the power-of-ten table: bit layout, rounding of each
// operation, the conversion to a 64-bit integer, and the table's entries.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <cstdint>
#include <string>

#include "convert/convert.h"
#include "convert/extended.h"
#include "convert/power_of_ten_table.h"
#include "extended_testing.h"

// The tests' own yardstick: Nearest, exact integer arithmetic.
TEST(ExtendedTest, NearestRoundsDecimalTextsCorrectly) {
  struct Case {
    const char* text;
    Extended expected;
  };
  const Case cases[] = {
      {"0", {0, 0}},
      {"-0", {0, kSignBit}},
      {"1", Biased(kIntegerBit, 0)},
      {"-2.5", Biased(0xA000000000000000u, 1, true)},
      // 0.1 x 2^67 = 14757395258967641292.8 = 0xCCCCCCCCCCCCCCCC.CC..: up.
      {"0.1", Biased(0xCCCCCCCCCCCCCCCDu, -4)},
      {"1e-1", Biased(0xCCCCCCCCCCCCCCCDu, -4)},
      {"18446744073709551617", Biased(kIntegerBit, 64)},      // 2^64 + 1: a tie, down to even
      {"18446744073709551619", Biased(kIntegerBit | 2, 64)},  // 2^64 + 3: a tie, up to even
      {"18446744073709551618.000001", Biased(kIntegerBit | 1, 64)},
      // The largest finite extended real, about 1.18973149535723176502e4932.
      {"1.18973149535723176502e4932", {~std::uint64_t{0}, 0x7FFE}},
      {"1.2e4932", kInfinity},
      {"-1e5000", ExtendedNegate(kInfinity)},
      // The least normal, 2^-16382, about 3.3621031431120935063e-4932.
      {"3.3621031431120935063e-4932", Biased(kIntegerBit, -16382)},
      // The least denormal, 2^-16445, about 3.6451995318824746025e-4951;
      // half of it is about 1.8226e-4951.
      {"3.6e-4951", {1, 0}},
      {"1.9e-4951", {1, 0}},
      {"1.8e-4951", {0, 0}},
      {"5.5e-4951", {2, 0}},  // 1.51 least denormals: up
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Nearest(c.text), c.expected) << c.text;
  }
}

// Where long double is the x87 format (x86), the C library's strtold rounds
// correctly to it as well: both must agree on decimal texts of every size.
#if LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384
TEST(ExtendedTest, NearestAgreesWithStrtoldWhereLongDoubleIsTheX87Format) {
  std::mt19937_64 random(11);
  for (int i = 0; i < 1500; ++i) {
    std::string text = random() % 4 == 0 ? "-" : "";
    const int digits = 1 + static_cast<int>(random() % 28);
    for (int d = 0; d < digits; ++d) text += static_cast<char>('0' + random() % 10);
    // Mostly modest scales; every tenth anywhere in the range, the edges too.
    const long exponent = i % 10 == 0 ? static_cast<long>(random() % 9900) - 4960
                                      : static_cast<long>(random() % 80) - 40;
    text += 'e';
    text += std::to_string(exponent);
    const long double value = std::strtold(text.c_str(), nullptr);
    // The x87 layout: significand in bytes 0..7, sign and exponent in 8..9.
    unsigned char bytes[sizeof(long double) < 10 ? 10 : sizeof(long double)] = {};
    std::memcpy(bytes, &value, sizeof value);
    Extended expected;
    std::memcpy(&expected.significand, bytes, 8);
    std::memcpy(&expected.sign_exponent, bytes + 8, 2);
    ASSERT_EQ(Nearest(text), expected) << text;
  }
}
#endif

TEST(ExtendedTest, IntegersConvertExactlyIntoTheBitLayout) {
  struct Case {
    std::int64_t n;
    Extended expected;
  };
  const Case cases[] = {
      {0, {0, 0}},
      {1, Biased(kIntegerBit, 0)},
      {-1, Biased(kIntegerBit, 0, true)},
      {10, Biased(0xA000000000000000u, 3)},
      {255, Biased(0xFF00000000000000u, 7)},
      // 2^53 + 1 needs more than a double's 53 bits, not more than 64.
      {9007199254740993, Biased(0x8000000000000400u, 53)},
      {INT64_MAX, Biased(0xFFFFFFFFFFFFFFFEu, 62)},
      {INT64_MIN, Biased(kIntegerBit, 63, true)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtendedFromInt64(c.n), c.expected) << c.n;
  }
}

TEST(ExtendedTest, NegateFlipsOnlyTheSign) {
  EXPECT_EQ(ExtendedNegate(Extended{0, 0}), (Extended{0, kSignBit}));
  EXPECT_EQ(ExtendedNegate(ExtendedNegate(ExtendedFromInt64(7))), ExtendedFromInt64(7));
  EXPECT_EQ(ExtendedNegate(ExtendedFromInt64(7)), ExtendedFromInt64(-7));
}

TEST(ExtendedTest, ProductsRoundToNearestWithTiesToEven) {
  const Extended three = ExtendedFromInt64(3);
  // (2^63 + 1) * 3 = 3*2^63 + 3 lies halfway between two extended reals 2
  // apart; the even significand is the upper one.
  EXPECT_EQ(ExtendedMultiply(Biased(kIntegerBit | 1, 63), three),
            Biased(0xC000000000000002u, 64));
  // (2^63 + 3) * 3 = 3*2^63 + 9: halfway again, and the even one is below.
  EXPECT_EQ(ExtendedMultiply(Biased(kIntegerBit | 3, 63), three),
            Biased(0xC000000000000004u, 64));
  // Not a tie: 5*(2^63 + 1) = 5*2^63 + 5 is nearest to 5*2^63 + 4.
  EXPECT_EQ(ExtendedMultiply(Biased(kIntegerBit | 1, 63), ExtendedFromInt64(5)),
            Biased(0xA000000000000001u, 65));
}

TEST(ExtendedTest, QuotientsRoundToNearest) {
  EXPECT_EQ(ExtendedDivide(ExtendedFromInt64(12), ExtendedFromInt64(1000)), Nearest("0.012"));
  EXPECT_EQ(ExtendedDivide(ExtendedFromInt64(1), ExtendedFromInt64(3)),
            Biased(0xAAAAAAAAAAAAAAABu, -2));
  EXPECT_EQ(ExtendedDivide(ExtendedFromInt64(2), ExtendedFromInt64(3)),
            Biased(0xAAAAAAAAAAAAAAABu, -1));
}

TEST(ExtendedTest, BeyondTheRangeGivesInfinityAndNothingTraps) {
  const Extended infinity = Biased(kIntegerBit, 0x7FFF - kExtendedBias);
  const Extended t9 = PowerOfTenTable.large_powers[9];
  EXPECT_EQ(ExtendedMultiply(t9, t9), infinity);
  EXPECT_EQ(ExtendedMultiply(ExtendedNegate(t9), t9), ExtendedNegate(infinity));
  EXPECT_EQ(ExtendedDivide(ExtendedFromInt64(5), infinity), (Extended{0, 0}));
  EXPECT_EQ(ExtendedDivide(ExtendedFromInt64(1), Extended{0, 0}), infinity);
}

TEST(ExtendedTest, ToInt64RoundsTiesToEvenAndFlagsEverythingOutOfRange) {
  struct Case {
    Extended x;
    std::int64_t expected;
  };
  const Case cases[] = {
      {Nearest("2.5"), 2},
      {Nearest("3.5"), 4},
      {Nearest("-2.5"), -2},
      {Nearest("0.5"), 0},
      {Nearest("-0.5"), 0},
      {Nearest("1.5"), 2},
      {Nearest("-0"), 0},
      {Nearest("0.25"), 0},
      {Nearest("0.75"), 1},
      {Biased(kIntegerBit | 1, -1), 1},   // 0.5 + 2^-64, the least above a half
      {Biased(~std::uint64_t{0}, -2), 0},  // the greatest below a half
      {Extended{1, 0}, 0},                 // the least denormal
      {Biased(kIntegerBit, 1 - kExtendedBias, true), 0},  // the least normal, negative
      {Nearest("4611686018427387904.5"), 0x4000000000000000},  // 2^62 + 0.5: a tie at one fraction bit
      {Nearest("4611686018427387905.5"), 0x4000000000000002},
      {Biased(0xA000000000000000u - 1, 1), 2},  // the neighbours of 2.5
      {Biased(0xA000000000000000u + 1, 1), 3},
      {Nearest("-1234567.75"), -1234568},
      {Nearest("9223372036854775807"), INT64_MAX},
      // 2^63 - 1.5 is a tie between 2^63 - 2 (even) and 2^63 - 1.
      {Nearest("9223372036854775806.5"), INT64_MAX - 1},
      // 2^63 - 0.5 is a tie that rounds to the even 2^63: out of range.
      {Nearest("9223372036854775807.5"), INT64_MIN},
      {Nearest("9223372036854775808"), INT64_MIN},
      {Nearest("-9223372036854775808"), INT64_MIN},  // in range: -2^63 itself
      {Nearest("-9223372036854775807.5"), INT64_MIN},
      {Nearest("-9223372036854775806.5"), INT64_MIN + 2},
      {Nearest("-9223372036854775810"), INT64_MIN},  // -(2^63 + 2), the next below
      {Nearest("18446744073709551616"), INT64_MIN},  // 2^64
      {Biased(kIntegerBit, 127), INT64_MIN},
      {kInfinity, INT64_MIN},
      {ExtendedNegate(kInfinity), INT64_MIN},
      {kQuietNaN, INT64_MIN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtendedToInt64(c.x), c.expected) << ::testing::PrintToString(c.x);
  }
}

TEST(ExtendedTest, ToInt64RejectsWhatTheUnitRejects) {
  struct Case {
    Extended x;
    std::int64_t expected;
  };
  const Case cases[] = {
      {Biased(kIntegerBit >> 1, 0), INT64_MIN},   // unnormal, 0.5 without its integer bit
      {Biased(kIntegerBit >> 1, 5), INT64_MIN},   // unnormal, 16
      {Biased(0, 3), INT64_MIN},                  // pseudo-zero
      {Extended{0, 0x7FFF}, INT64_MIN},           // pseudo-infinity
      {Extended{kIntegerBit, 0x7FFF}, INT64_MIN},  // infinity
      {Extended{kIntegerBit | 1, 0x7FFF}, INT64_MIN},  // signalling NaN
      {Extended{kIntegerBit, 0}, 0},              // pseudo-denormal: 2^-16382
      {Extended{kIntegerBit, kSignBit}, 0},
      {Extended{1, 0}, 0},                        // the least denormal
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtendedToInt64(c.x), c.expected) << ::testing::PrintToString(c.x);
  }
}

TEST(ExtendedTest, PowerOfTenTableHoldsTheNearestExtendedReals) {
  for (int n = 0; n < kSmallPowerCount; ++n) {
    EXPECT_EQ(PowerOfTenTable.small_powers[n], std::pow(10.0, n)) << n;
  }
  for (int j = 0; j < kLargePowerCount; ++j) {
    const int n = 8 << j;
    EXPECT_EQ(PowerOfTenTable.large_powers[j], Nearest("1e" + std::to_string(n))) << "10^" << n;
  }
}

TEST(ExtendedTest, ScaleByPowerOfTenIsExactUpTo10To27) {
  // 5^27 < 2^64, so 10^27 and every smaller power are exact.
  for (int n = 1; n <= 27; ++n) {
    EXPECT_EQ(ScaleByPowerOfTen(ExtendedFromInt64(1), n), Nearest("1e" + std::to_string(n)))
        << n;
  }
  EXPECT_EQ(ScaleByPowerOfTen(ExtendedFromInt64(-3), 20), Nearest("-3e20"));
}

TEST(ExtendedTest, ScaleByPowerOfTenRoundsAfterEachFactor) {
  // Expected bits from exact rational arithmetic rounded after each step:
  // 10^(n mod 8), then the products with Tj for j upwards, then x times that.
  // They differ in the last bit from the correctly rounded power.
  EXPECT_EQ(ScaleByPowerOfTen(ExtendedFromInt64(1), 33), Biased(0xC5371912364CE306u, 109));
  EXPECT_NE(ScaleByPowerOfTen(ExtendedFromInt64(1), 33), Nearest("1e33"));
  // 4096 = 8 * 2^9 takes T9 in the loop of products.
  EXPECT_EQ(ScaleByPowerOfTen(ExtendedFromInt64(1), 4096), PowerOfTenTable.large_powers[9]);
  // Above 4096 one step x times T9 comes first, then the rest of the power:
  // 3 x T9, then times 10^1; the other order rounds 1 bit higher.
  EXPECT_EQ(ScaleByPowerOfTen(ExtendedFromInt64(3), 4097), (Extended{0xB81A4CE2617E8E21u, 0x752A}));
  EXPECT_EQ(ScaleByPowerOfTen(ExtendedFromInt64(7), 4099), (Extended{0xA7CD4E13AB87598Cu, 0x7532}));
  EXPECT_EQ(ScaleByPowerOfTen(ExtendedFromInt64(1), 4500), (Extended{0xCC910E78664E5137u, 0x7A63}));
  EXPECT_EQ(ScaleByPowerOfTen(ExtendedFromInt64(1), 4931), (Extended{0xAC23C22116CBF8A4u, 0x7FFB}));
}
