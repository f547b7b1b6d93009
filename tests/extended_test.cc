// The extended real and the power-of-ten table: bit layout, rounding of each
// operation, the conversion to a 64-bit integer, and the table's entries.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "convert/convert.h"
#include "convert/extended.h"
#include "convert/power_of_ten_table.h"
#include "extended_testing.h"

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
    long double x;
    std::int64_t expected;
  };
  const long double two_to_63 = 0x1p63L;
  const Case cases[] = {
      {2.5L, 2},
      {3.5L, 4},
      {-2.5L, -2},
      {0.5L, 0},
      {-0.5L, 0},
      {1.5L, 2},
      {-0.0L, 0},
      {0.25L, 0},
      {0.75L, 1},
      {0.5L + 0x1p-64L, 1},  // the least above a half, 64 fraction bits
      {std::nextafter(0.5L, 0.0L), 0},
      {std::numeric_limits<long double>::denorm_min(), 0},
      {-std::numeric_limits<long double>::min(), 0},
      {0x1p62L + 0.5L, 0x4000000000000000},  // a tie at one fraction bit
      {0x1p62L + 1.5L, 0x4000000000000002},
      {std::nextafter(2.5L, 0.0L), 2},
      {std::nextafter(2.5L, 3.0L), 3},
      {-1234567.75L, -1234568},
      {two_to_63 - 1, INT64_MAX},
      // 2^63 - 1.5 is a tie between 2^63 - 2 (even) and 2^63 - 1.
      {two_to_63 - 1.5L, INT64_MAX - 1},
      // 2^63 - 0.5 is a tie that rounds to the even 2^63: out of range.
      {two_to_63 - 0.5L, INT64_MIN},
      {two_to_63, INT64_MIN},
      {-two_to_63, INT64_MIN},  // in range: -2^63 itself
      {-two_to_63 + 0.5L, INT64_MIN},
      {-two_to_63 + 1.5L, INT64_MIN + 2},
      {-two_to_63 - 1, INT64_MIN},
      {0x1p64L, INT64_MIN},
      {0x1p127L, INT64_MIN},
      {std::numeric_limits<long double>::infinity(), INT64_MIN},
      {-std::numeric_limits<long double>::infinity(), INT64_MIN},
      {std::numeric_limits<long double>::quiet_NaN(), INT64_MIN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtendedToInt64(FromLongDouble(c.x)), c.expected) << static_cast<double>(c.x);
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
