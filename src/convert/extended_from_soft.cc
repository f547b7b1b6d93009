// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The extended real where the compiler has no x87 80-bit long double (or the
// build asks for it): the software arithmetic, which gives the same bits.
#include <cstdint>

#include "convert/extended.h"
#include "convert/extended_soft.h"

Extended ExtendedMultiply(Extended a, Extended b) { return SoftExtendedMultiply(a, b); }

Extended ExtendedDivide(Extended a, Extended b) { return SoftExtendedDivide(a, b); }

Extended ExtendedMultiplyByProduct(std::int64_t m, std::int64_t first,
                                   const Extended* const* factors, int count) {
  return SoftExtendedMultiplyByProduct(m, first, factors, count);
}

Extended ExtendedDivideByProduct(std::int64_t m, std::int64_t first,
                                 const Extended* const* factors, int count) {
  return SoftExtendedDivideByProduct(m, first, factors, count);
}
