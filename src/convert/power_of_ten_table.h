// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The constant powers of ten behind decimal scaling: 10^n for any n up to
// 8191 is one small exact power times a product of large ones.
#ifndef VORKA_CONVERT_POWER_OF_TEN_TABLE_H_
#define VORKA_CONVERT_POWER_OF_TEN_TABLE_H_

#include <cstdint>

#include "convert/extended.h"

inline constexpr int kSmallPowerCount = 8;   // 10^0 .. 10^7 (10^7 < 2^32)
inline constexpr int kLargePowerCount = 10;  // T0 .. T9

struct PowersOfTen {
  std::uint32_t small_powers[kSmallPowerCount];  // 10^n, exact
  // large_powers[j] = Tj, the extended real nearest to 10^(8*2^j): 10^8,
  // 10^16, 10^32, ..., 10^4096. Only 10^8 and 10^16 are exact.
  Extended large_powers[kLargePowerCount];
};

// Written by make_power_of_ten_table.py into power_of_ten_table.cc.
extern const PowersOfTen PowerOfTenTable;

#endif  // VORKA_CONVERT_POWER_OF_TEN_TABLE_H_
