// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The program's extended arithmetic: the x87 unit's where the compiler's long
// double is its 80-bit format, the software one elsewhere (or when the build
// asks for it). Both give the same bits; the build says which one this is.
#if VORKA_EXTENDED_X87
#include "convert/extended_x87.h"
namespace arithmetic = x87;
#else
#include "convert/extended_soft.h"
namespace arithmetic = soft;
#endif

#include "convert/extended.h"

Extended ExtendedMultiply(Extended a, Extended b) { return arithmetic::Multiply(a, b); }

Extended ExtendedDivide(Extended a, Extended b) { return arithmetic::Divide(a, b); }
