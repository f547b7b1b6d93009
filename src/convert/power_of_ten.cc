// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// x times 10^n from the constant table: 10^n is an exact small power times
// the large powers Tj = 10^(8 x 2^j) of the bits j of n div 8, each product
// rounded in turn, from j = 0 upwards.
#include "convert/convert.h"
#include "convert/extended.h"
#include "convert/power_of_ten_table.h"

namespace {

// T9 = 10^4096, the table's largest power. n <= 4950 needs it at most once
// beyond the bits, and then n div 8 stays within T0 .. T9.
constexpr int kLargestStep = 4096;

}  // namespace

Extended ScaleByPowerOfTen(Extended x, int n) {
  if (n > kLargestStep) {
    x = ExtendedMultiply(x, PowerOfTenTable.large_powers[kLargePowerCount - 1]);
    n -= kLargestStep;
  }
  if (n == 0) return x;
  Extended p = ExtendedFromInt64(PowerOfTenTable.small_powers[n % kSmallPowerCount]);
  int eights = n / kSmallPowerCount;
  for (int j = 0; eights != 0; ++j, eights >>= 1) {
    if ((eights & 1) != 0) p = ExtendedMultiply(p, PowerOfTenTable.large_powers[j]);
  }
  return ExtendedMultiply(x, p);
}
