// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The extended real where the compiler's long double is the x87 80-bit
// format: the unit's arithmetic. The conversions to and from 64-bit
// integers are the integer code of extended.h.
#include <cstdint>

#include "convert/extended.h"
#include "convert/extended_x87.h"

Extended ExtendedMultiply(Extended a, Extended b) { return X87ExtendedMultiply(a, b); }

Extended ExtendedDivide(Extended a, Extended b) { return X87ExtendedDivide(a, b); }

Extended ExtendedMultiplyByProduct(std::int64_t m, std::int64_t first,
                                   const Extended* const* factors, int count) {
  return X87ExtendedMultiplyByProduct(m, first, factors, count);
}

Extended ExtendedDivideByProduct(std::int64_t m, std::int64_t first,
                                 const Extended* const* factors, int count) {
  return X87ExtendedDivideByProduct(m, first, factors, count);
}
