// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The arithmetic of extended.h done in integer arithmetic, for compilers and
// processors without the x87 80-bit format (a 64-bit or 128-bit long double).
// Every result is the one the x87 unit gives under the control word 0x133F
// (64-bit significand, round to nearest with ties to even, all exceptions
// masked), bit for bit: gradual underflow into denormals, infinity on
// overflow, the x87 default NaN for invalid operations, and its way of
// passing NaN operands on.
#ifndef VORKA_CONVERT_EXTENDED_SOFT_H_
#define VORKA_CONVERT_EXTENDED_SOFT_H_

#include "convert/extended.h"

namespace soft {

Extended Multiply(Extended a, Extended b);
Extended Divide(Extended a, Extended b);

}  // namespace soft

#endif  // VORKA_CONVERT_EXTENDED_SOFT_H_
