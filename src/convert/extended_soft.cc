// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// Extended-precision arithmetic in 64-bit integers. One code path for every
// compiler (no 128-bit integer type is needed), so the code checked against
// the x87 unit on x86 is the very code that runs elsewhere.
#include "convert/extended_soft.h"

#include <bit>
#include <cstdint>

namespace {

constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 62;
constexpr std::uint64_t kLow32Bits = 0xFFFFFFFFu;
constexpr std::uint16_t kSignBit = 0x8000;
constexpr int kExponentMask = 0x7FFF;
constexpr int kInfinityExponent = 0x7FFF;  // biased; infinities and NaNs

// The x87 default NaN ("real indefinite"): the result of 0 x inf, inf / inf,
// 0 / 0 and of any operand in an encoding the unit does not support.
constexpr Extended kIndefinite = {0xC000000000000000u, 0xFFFF};

// kUnsupported: encodings the x87 unit rejects as invalid operands; unnormals
// and pseudo-zeros (nonzero exponent, integer bit clear) and
// pseudo-infinities and pseudo-NaNs (top exponent, integer bit clear).
enum class Kind { kZero, kFinite, kInfinity, kNaN, kUnsupported };

// A value taken apart. For kFinite the significand is normalised (bit 63 set)
// and the value is significand x 2^(exponent - 63).
struct Unpacked {
  Kind kind;
  bool negative;
  int exponent;
  std::uint64_t significand;
};

Unpacked Unpack(Extended x) {
  const bool negative = (x.sign_exponent & kSignBit) != 0;
  const int biased = x.sign_exponent & kExponentMask;
  const std::uint64_t significand = x.significand;
  const bool integer_bit = (significand & kIntegerBit) != 0;
  if (biased == kInfinityExponent) {
    if (!integer_bit) return {Kind::kUnsupported, negative, 0, significand};
    const Kind kind = (significand << 1) == 0 ? Kind::kInfinity : Kind::kNaN;
    return {kind, negative, 0, significand};
  }
  if (biased == 0) {
    if (significand == 0) return {Kind::kZero, negative, 0, 0};
    // Denormals, and pseudo-denormals with the integer bit set, both count
    // at the exponent of the biased 1.
    const int shift = std::countl_zero(significand);
    return {Kind::kFinite, negative, 1 - kExtendedBias - shift, significand << shift};
  }
  if (!integer_bit) return {Kind::kUnsupported, negative, 0, significand};
  return {Kind::kFinite, negative, biased - kExtendedBias, significand};
}

Extended Pack(bool negative, int biased_exponent, std::uint64_t significand) {
  return Extended{significand,
                  static_cast<std::uint16_t>((negative ? kSignBit : 0) | biased_exponent)};
}

Extended Infinity(bool negative) { return Pack(negative, kInfinityExponent, kIntegerBit); }
Extended Zero(bool negative) { return Pack(negative, 0, 0); }

Extended Quieted(Extended nan) {
  nan.significand |= kQuietBit;
  return nan;
}

// The NaN result when an operand is a NaN: a quiet NaN wins over a signalling
// one; of two of a kind the larger significand wins, and on equal ones the
// positive NaN. A signalling NaN comes out quiet.
Extended PropagateNaN(Extended a, Kind a_kind, Extended b, Kind b_kind) {
  if (a_kind != Kind::kNaN) return Quieted(b);
  if (b_kind != Kind::kNaN) return Quieted(a);
  const bool a_quiet = (a.significand & kQuietBit) != 0;
  const bool b_quiet = (b.significand & kQuietBit) != 0;
  if (a_quiet != b_quiet) return a_quiet ? a : b;
  if (a.significand != b.significand) {
    return Quieted(a.significand > b.significand ? a : b);
  }
  return Quieted((a.sign_exponent & kSignBit) == 0 ? a : b);
}

// A 128-bit unsigned number as two halves.
struct Wide {
  std::uint64_t high;
  std::uint64_t low;
};

Wide MultiplyWide(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t a_low = a & kLow32Bits, a_high = a >> 32;
  const std::uint64_t b_low = b & kLow32Bits, b_high = b >> 32;
  const std::uint64_t low_low = a_low * b_low;
  const std::uint64_t low_high = a_low * b_high;
  const std::uint64_t high_low = a_high * b_low;
  const std::uint64_t high_high = a_high * b_high;
  // Below 3 x 2^32: no carry is lost.
  const std::uint64_t middle = (low_low >> 32) + (low_high & kLow32Bits) + (high_low & kLow32Bits);
  return Wide{high_high + (low_high >> 32) + (high_low >> 32) + (middle >> 32),
              (middle << 32) | (low_low & kLow32Bits)};
}

// Shifts right by count >= 1; every 1 bit shifted out is kept as a 1 in bit 0
// (below the rounding bit, which is bit 63 of the low half).
Wide ShiftRightSticky(Wide w, int count) {
  if (count >= 128) return Wide{0, (w.high | w.low) != 0 ? 1u : 0u};
  Wide shifted;
  std::uint64_t lost;
  if (count >= 64) {
    const int within = count - 64;
    shifted = Wide{0, within == 0 ? w.high : w.high >> within};
    lost = w.low | (within == 0 ? 0 : w.high << (64 - within));
  } else {
    shifted = Wide{w.high >> count, (w.high << (64 - count)) | (w.low >> count)};
    lost = w.low << (64 - count);
  }
  if (lost != 0) shifted.low |= 1;
  return shifted;
}

// Rounds bits x 2^(exponent - 127) to an extended real, to nearest with ties
// to even. bits.high must have bit 63 set; bits.low holds the bits below the
// 64-bit significand, its bit 63 the rounding bit and the rest a sticky part.
Extended RoundToExtended(bool negative, int exponent, Wide bits) {
  int biased = exponent + kExtendedBias;
  if (biased >= kInfinityExponent) return Infinity(negative);
  if (biased < 1) {
    // Gradual underflow: the value keeps the smallest exponent, loses bits
    // at the bottom and is rounded once, there.
    bits = ShiftRightSticky(bits, 1 - biased);
    biased = 0;
  }
  std::uint64_t significand = bits.high;
  const bool rounding_bit = (bits.low & kIntegerBit) != 0;
  const bool sticky = (bits.low << 1) != 0;
  if (rounding_bit && (sticky || (significand & 1) != 0)) {
    ++significand;
    if (significand == 0) {  // 2^64: the integer bit alone, one exponent up
      significand = kIntegerBit;
      if (++biased == kInfinityExponent) return Infinity(negative);
    } else if (biased == 0 && (significand & kIntegerBit) != 0) {
      biased = 1;  // a denormal rounded up to the smallest normal number
    }
  }
  return Pack(negative, biased, significand);
}

}  // namespace

Extended soft::Multiply(Extended a, Extended b) {
  const Unpacked x = Unpack(a);
  const Unpacked y = Unpack(b);
  if (x.kind == Kind::kUnsupported || y.kind == Kind::kUnsupported) return kIndefinite;
  if (x.kind == Kind::kNaN || y.kind == Kind::kNaN) return PropagateNaN(a, x.kind, b, y.kind);
  const bool negative = x.negative != y.negative;
  if (x.kind == Kind::kInfinity || y.kind == Kind::kInfinity) {
    if (x.kind == Kind::kZero || y.kind == Kind::kZero) return kIndefinite;
    return Infinity(negative);
  }
  if (x.kind == Kind::kZero || y.kind == Kind::kZero) return Zero(negative);

  // Both significands lie in [2^63, 2^64), so the product lies in [2^126, 2^128).
  Wide product = MultiplyWide(x.significand, y.significand);
  int exponent = x.exponent + y.exponent + 1;
  if ((product.high & kIntegerBit) == 0) {
    product = Wide{(product.high << 1) | (product.low >> 63), product.low << 1};
    --exponent;
  }
  return RoundToExtended(negative, exponent, product);
}

Extended soft::Divide(Extended a, Extended b) {
  const Unpacked x = Unpack(a);
  const Unpacked y = Unpack(b);
  if (x.kind == Kind::kUnsupported || y.kind == Kind::kUnsupported) return kIndefinite;
  if (x.kind == Kind::kNaN || y.kind == Kind::kNaN) return PropagateNaN(a, x.kind, b, y.kind);
  const bool negative = x.negative != y.negative;
  if (x.kind == Kind::kInfinity) {
    return y.kind == Kind::kInfinity ? kIndefinite : Infinity(negative);
  }
  if (y.kind == Kind::kInfinity) return Zero(negative);
  if (y.kind == Kind::kZero) return x.kind == Kind::kZero ? kIndefinite : Infinity(negative);
  if (x.kind == Kind::kZero) return Zero(negative);

  // The quotient of the significands lies in (1/2, 2). Long division gives
  // its bits from the 2^0 place down: 66 of them are the 64 kept, the
  // rounding bit and one more, and the remainder tells whether any is left.
  const std::uint64_t divisor = y.significand;
  std::uint64_t remainder = x.significand;
  bool remainder_carry = false;  // the remainder's 2^64 bit
  Wide quotient{0, 0};
  for (int place = 127; place >= 62; --place) {
    if (remainder_carry || remainder >= divisor) {
      remainder -= divisor;  // modulo 2^64, right also with the carry set
      if (place >= 64) {
        quotient.high |= std::uint64_t{1} << (place - 64);
      } else {
        quotient.low |= std::uint64_t{1} << place;
      }
    }
    remainder_carry = (remainder & kIntegerBit) != 0;
    remainder <<= 1;
  }
  if (remainder != 0 || remainder_carry) quotient.low |= 1;
  int exponent = x.exponent - y.exponent;
  if ((quotient.high & kIntegerBit) == 0) {
    quotient = Wide{(quotient.high << 1) | (quotient.low >> 63), quotient.low << 1};
    --exponent;
  }
  return RoundToExtended(negative, exponent, quotient);
}
