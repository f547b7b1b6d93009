// The extended arithmetic that the parser calls, done twice: on the x87 unit
// (extended_x87.cc, built under the Hardware names by fuzz/CMakeLists.txt)
// and in software (extended_soft.cc). Any difference in any bit of any step
// is a failure. The results the parser then sees are the unit's.
//
// CheckArithmeticAgreement also runs the operations on raw operands cut
// from the fuzz input, so that encodings no number text produces (NaNs,
// denormals, unnormals, pseudo-infinities) are compared too.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "convert/extended.h"
#include "convert/extended_soft.h"
#include "fuzz_check.h"

Extended HardwareExtendedFromInt64(std::int64_t n);
Extended HardwareExtendedMultiply(Extended a, Extended b);
Extended HardwareExtendedDivide(Extended a, Extended b);
std::int64_t HardwareExtendedToInt64(Extended x);
Extended HardwareExtendedMultiplyByProduct(std::int64_t m, std::int64_t first,
                                           const Extended* const* factors, int count);
Extended HardwareExtendedDivideByProduct(std::int64_t m, std::int64_t first,
                                         const Extended* const* factors, int count);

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

Extended ExtendedFromInt64(std::int64_t n) {
  const Extended hardware = HardwareExtendedFromInt64(n);
  const Extended software = SoftExtendedFromInt64(n);
  if (!(hardware == software)) {
    FuzzFailure("ExtendedFromInt64(%lld): x87 unit {0x%016llX, 0x%04X}, software {0x%016llX, 0x%04X}",
                static_cast<long long>(n), Bits(hardware.significand), hardware.sign_exponent,
                Bits(software.significand), software.sign_exponent);
  }
  return hardware;
}

Extended ExtendedMultiply(Extended a, Extended b) {
  return Agreed("ExtendedMultiply", a, b, HardwareExtendedMultiply(a, b), SoftExtendedMultiply(a, b));
}

Extended ExtendedDivide(Extended a, Extended b) {
  return Agreed("ExtendedDivide", a, b, HardwareExtendedDivide(a, b), SoftExtendedDivide(a, b));
}

// The one-call scalings: the unit's register chain, the software chain,
// and the separate steps (each of them compared above) must all agree.
Extended ExtendedMultiplyByProduct(std::int64_t m, std::int64_t first,
                                   const Extended* const* factors, int count) {
  Extended steps = ExtendedFromInt64(first);
  for (int i = 0; i < count; ++i) steps = ExtendedMultiply(steps, *factors[i]);
  steps = ExtendedMultiply(ExtendedFromInt64(m), steps);
  const Extended hardware = HardwareExtendedMultiplyByProduct(m, first, factors, count);
  Agreed("ExtendedMultiplyByProduct", ExtendedFromInt64(m), steps, hardware,
         SoftExtendedMultiplyByProduct(m, first, factors, count));
  return Agreed("ExtendedMultiplyByProduct against its steps", ExtendedFromInt64(m), steps,
                hardware, steps);
}

Extended ExtendedDivideByProduct(std::int64_t m, std::int64_t first,
                                 const Extended* const* factors, int count) {
  Extended divisor = ExtendedFromInt64(first);
  for (int i = 0; i < count; ++i) divisor = ExtendedMultiply(divisor, *factors[i]);
  const Extended steps = ExtendedDivide(ExtendedFromInt64(m), divisor);
  const Extended hardware = HardwareExtendedDivideByProduct(m, first, factors, count);
  Agreed("ExtendedDivideByProduct", ExtendedFromInt64(m), divisor, hardware,
         SoftExtendedDivideByProduct(m, first, factors, count));
  return Agreed("ExtendedDivideByProduct against its steps", ExtendedFromInt64(m), divisor,
                hardware, steps);
}

std::int64_t ExtendedToInt64(Extended x) {
  const std::int64_t hardware = HardwareExtendedToInt64(x);
  const std::int64_t software = SoftExtendedToInt64(x);
  if (hardware != software) {
    FuzzFailure("ExtendedToInt64({0x%016llX, 0x%04X}): x87 unit %lld, software %lld",
                Bits(x.significand), x.sign_exponent, static_cast<long long>(hardware),
                static_cast<long long>(software));
  }
  return hardware;
}

void CheckArithmeticAgreement(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kOperandBytes = 10;
  if (size < 2 * kOperandBytes) return;
  const Extended a = Operand(data);
  const Extended b = Operand(data + kOperandBytes);
  ExtendedMultiply(a, b);
  ExtendedDivide(a, b);
  ExtendedToInt64(a);
  std::int64_t n;
  std::memcpy(&n, data, sizeof n);
  ExtendedFromInt64(n);
}
