// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The extended arithmetic that the parser calls, done twice: on the x87 unit
// (extended_x87.h) and in software (extended_soft.h). Any difference in any
// bit of any step is a failure. The results the parser then sees are the
// unit's.
//
// CheckArithmeticAgreement also runs the operations on raw operands cut
// from the fuzz input, so that encodings no number text produces (NaNs,
// denormals, unnormals, pseudo-infinities) are compared too. The
// conversions to and from 64-bit integers are integer code of their own;
// they are compared with the unit's own there too.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "convert/extended.h"
#include "convert/extended_soft.h"
#include "convert/extended_x87.h"
#include "fuzz_check.h"
#include "x87_integer_conversions.h"

namespace {

unsigned long long Bits(std::uint64_t significand) { return significand; }

Extended Agreed(const char* operation, Extended a, Extended b, Extended hardware, Extended software) {
  if (hardware == software) return hardware;
  FuzzFailure(
      "%s({0x%016llX, 0x%04X}, {0x%016llX, 0x%04X}): x87 unit {0x%016llX, 0x%04X}, "
      "software {0x%016llX, 0x%04X}",
      operation, Bits(a.significand), a.sign_exponent, Bits(b.significand), b.sign_exponent,
      Bits(hardware.significand), hardware.sign_exponent, Bits(software.significand),
      software.sign_exponent);
}

Extended Operand(const std::uint8_t* bytes) {
  Extended x;
  std::memcpy(&x.significand, bytes, 8);
  std::memcpy(&x.sign_exponent, bytes + 8, 2);
  return x;
}

}  // namespace

Extended ExtendedMultiply(Extended a, Extended b) {
  return Agreed("ExtendedMultiply", a, b, x87::Multiply(a, b), soft::Multiply(a, b));
}

Extended ExtendedDivide(Extended a, Extended b) {
  return Agreed("ExtendedDivide", a, b, x87::Divide(a, b), soft::Divide(a, b));
}

void CheckArithmeticAgreement(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kOperandBytes = 10;
  if (size < 2 * kOperandBytes) return;
  const Extended a = Operand(data);
  const Extended b = Operand(data + kOperandBytes);
  ExtendedMultiply(a, b);
  ExtendedDivide(a, b);
  const std::int64_t integer = ExtendedToInt64(a);
  const std::int64_t x87_integer = X87ToInt64(a);
  if (integer != x87_integer) {
    FuzzFailure("ExtendedToInt64({0x%016llX, 0x%04X}): %lld, x87 unit %lld", Bits(a.significand),
                a.sign_exponent, static_cast<long long>(integer), static_cast<long long>(x87_integer));
  }
  std::int64_t n;
  std::memcpy(&n, data, sizeof n);
  const Extended real = ExtendedFromInt64(n);
  const Extended x87_real = X87FromInt64(n);
  if (!(real == x87_real)) {
    FuzzFailure("ExtendedFromInt64(%lld): {0x%016llX, 0x%04X}, x87 unit {0x%016llX, 0x%04X}",
                static_cast<long long>(n), Bits(real.significand), real.sign_exponent,
                Bits(x87_real.significand), x87_real.sign_exponent);
  }
}
