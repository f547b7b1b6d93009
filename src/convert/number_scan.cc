// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The definition of number reading: the general readers of the radix form
// ("&H1F", "&O17&", "&B101?") and of the decimal form ("-1.5E3"), which
// follow the reading rules step by step, the value of what they read, and
// the reduction of a real to the Value. One pass over the text, no
// allocation, and texts of any length: the counters are 64-bit, so a
// million digits cannot overflow them. Short literals mostly take the lean
// paths of number_fast_paths.cc, which must give these results.
#include "convert/number_scan.h"

#include <cstdint>
#include <cstring>

#include "convert/convert.h"
#include "convert/extended.h"
#include "convert/power_of_ten_table.h"

namespace number_scan {
namespace {

constexpr Extended kOne = {std::uint64_t{1} << 63, kExtendedBias};
// 2^127: integer bit alone, unbiased exponent 127.
constexpr Extended kTwoTo127 = {std::uint64_t{1} << 63, kExtendedBias + 127};

// A decimal literal has no value at or beyond 10^4932 and none at or below
// 10^-4933 (the extended range ends near 1.19e4932 and 3.6e-4951).
constexpr std::int64_t kDecimalExponentLimit = 4933;
constexpr int kExponentHold = 9999;
// M keeps 18 digits: below 10^18 < 2^63, so it converts exactly.
constexpr std::int64_t kMantissaDigits = 18;

// Long runs of digits are stepped over eight bytes at a time. The tests
// below look at each byte of the word on its own, so byte order is no matter.
constexpr std::uint64_t kEveryByte = 0x0101010101010101u;

std::uint64_t LoadEightBytes(const unsigned char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// Zero when every byte is "0" to "9": its high nibble is 3, and adding 6
// keeps it 3. A byte whose sum carries into the next is 0xFA or above and
// fails itself.
std::uint64_t NonDigitBits(std::uint64_t word) {
  const std::uint64_t high_nibbles = 0xF0 * kEveryByte;
  return ((word & high_nibbles) | (((word + 6 * kEveryByte) & high_nibbles) >> 4)) ^
         (0x33 * kEveryByte);
}

bool AreEightDigits(std::uint64_t word) { return NonDigitBits(word) == 0; }

// Very long runs go 32 bytes at a time: four words tested together cost
// hardly more than one, and a value text may hold 32767 digits.
bool AreThirtyTwoDigits(const unsigned char* at) {
  return (NonDigitBits(LoadEightBytes(at)) | NonDigitBits(LoadEightBytes(at + 8)) |
          NonDigitBits(LoadEightBytes(at + 16)) | NonDigitBits(LoadEightBytes(at + 24))) == 0;
}

bool AreThirtyTwoZeros(const unsigned char* at) {
  const std::uint64_t zeros = '0' * kEveryByte;
  return ((LoadEightBytes(at) ^ zeros) | (LoadEightBytes(at + 8) ^ zeros) |
          (LoadEightBytes(at + 16) ^ zeros) | (LoadEightBytes(at + 24) ^ zeros)) == 0;
}

// Steps over a run of "0" and gives its length.
std::int64_t SkipZeros(Cursor& cursor) {
  const unsigned char* const start = cursor.at;
  while (cursor.end - cursor.at >= 32 && AreThirtyTwoZeros(cursor.at)) cursor.at += 32;
  while (cursor.end - cursor.at >= 8 && LoadEightBytes(cursor.at) == '0' * kEveryByte) {
    cursor.at += 8;
  }
  while (!cursor.Done() && *cursor.at == '0') ++cursor.at;
  return cursor.at - start;
}

// Steps over a run of "0" to "9" and gives its length.
std::int64_t SkipDigits(Cursor& cursor) {
  const unsigned char* const start = cursor.at;
  while (cursor.end - cursor.at >= 32 && AreThirtyTwoDigits(cursor.at)) cursor.at += 32;
  while (cursor.end - cursor.at >= 8 && AreEightDigits(LoadEightBytes(cursor.at))) {
    cursor.at += 8;
  }
  while (!cursor.Done() && IsDecimalDigit(*cursor.at)) ++cursor.at;
  return cursor.at - start;
}

// The digits and suffix of a radix literal in the radix 2^shift, from the
// first digit candidate on.
std::int64_t RadixDigitsResult(Cursor cursor, unsigned shift) {
  const unsigned radix = 1u << shift;

  unsigned digit = DigitValue(cursor.Peek());
  if (digit >= radix) return 0;
  const bool zero_first = digit == 0;
  // Leading zeros never overflow, however many there are.
  if (zero_first) {
    SkipZeros(cursor);
    digit = DigitValue(cursor.Peek());
    if (digit >= radix) return 0;  // U = 0 whatever the suffix
  }
  // At most 64 bits follow before the result is known to be 0.
  std::uint64_t u = 0;
  do {
    if ((u >> (64 - shift)) != 0) return 0;  // a 1 bit would leave the top
    u = (u << shift) | digit;
    ++cursor.at;
    digit = DigitValue(cursor.Peek());
  } while (digit < radix);

  return RadixResult(u, zero_first, SuffixAt(cursor.at, cursor.end));
}

// What a decimal literal says, before any arithmetic: the value is
// 0.d1d2d3... x 10^(point_place + exponent), d1 the first significant digit.
struct DecimalLiteral {
  bool negative = false;
  std::uint64_t mantissa = 0;        // M: the first 18 significant digits
  std::int64_t significant_digits = 0;  // N: all of them
  std::int64_t point_place = 0;      // P
  int exponent = 0;                  // E, held within -9999..9999
};

// Steps over a run of digits, all of them significant: the first ones go
// into M while it has room for them, and all of them count in N. Gives the
// length of the run.
std::int64_t TakeSignificantDigits(Cursor& cursor, DecimalLiteral& literal) {
  const unsigned char* const start = cursor.at;
  for (std::int64_t room = kMantissaDigits - literal.significant_digits;
       room > 0 && !cursor.Done() && IsDecimalDigit(*cursor.at); --room, ++cursor.at) {
    literal.mantissa = literal.mantissa * 10 + (*cursor.at - '0');
  }
  SkipDigits(cursor);
  const std::int64_t count = cursor.at - start;
  literal.significant_digits += count;
  return count;
}

DecimalLiteral ReadDecimalLiteral(Cursor cursor) {
  DecimalLiteral literal;
  if (cursor.Peek() == '+' || cursor.Peek() == '-') {
    literal.negative = cursor.Peek() == '-';
    ++cursor.at;
  }

  // Before the point: leading zeros, then significant digits only (the
  // first of them is not 0), each of which moves the point right.
  SkipZeros(cursor);
  literal.point_place = TakeSignificantDigits(cursor, literal);

  // Behind the point: while no significant digit has come, each zero moves
  // the first one further right.
  if (cursor.Peek() == '.') {
    ++cursor.at;
    if (literal.significant_digits == 0) literal.point_place = -SkipZeros(cursor);
    TakeSignificantDigits(cursor, literal);
  }
  // With no significant digit (no digit at all, or zeros only) the result
  // is zero whatever the exponent says, so the exponent is not read.
  if (literal.significant_digits == 0) return literal;

  const unsigned char letter = cursor.Peek();
  if (letter == 'E' || letter == 'e' || letter == 'D' || letter == 'd') {
    ++cursor.at;
    bool negative_exponent = false;
    if (cursor.Peek() == '+' || cursor.Peek() == '-') {
      negative_exponent = cursor.Peek() == '-';
      ++cursor.at;
    }
    int magnitude = 0;
    for (; !cursor.Done() && IsDecimalDigit(*cursor.at); ++cursor.at) {
      magnitude = magnitude * 10 + (*cursor.at - '0');  // at most 99999
      if (magnitude > kExponentHold) {
        magnitude = kExponentHold;  // held: the remaining digits change nothing
        break;
      }
    }
    literal.exponent = negative_exponent ? -magnitude : magnitude;
  }
  return literal;
}

// 10^n as ScaleByPowerOfTen(1, n) builds it, as the chain that
// ExtendedMultiplyByProduct and ExtendedDivideByProduct take: 10^(n mod 8)
// exactly, then Tj for each set bit j of n div 8 from j = 0 upwards, and for
// n > 4096 (n <= 4950 here) T9 besides. ScaleByPowerOfTen takes that T9
// first (1 x T9 is T9 exactly) and multiplies it by the rest at the end;
// a rounded product is the same either way round, so here T9 comes last.
constexpr int kLargestStep = 4096;  // T9 = 10^4096, the table's largest power

struct PowerOfTenChain {
  std::int64_t small_power = 1;
  const Extended* factors[kLargePowerCount + 1] = {};
  int count = 0;
};

PowerOfTenChain ChainOfPowerOfTen(int n) {
  PowerOfTenChain chain;
  const bool largest_step = n > kLargestStep;
  if (largest_step) n -= kLargestStep;
  chain.small_power = PowerOfTenTable.small_powers[n % kSmallPowerCount];
  int eights = n / kSmallPowerCount;
  for (int j = 0; eights != 0; ++j, eights >>= 1) {
    if ((eights & 1) != 0) chain.factors[chain.count++] = &PowerOfTenTable.large_powers[j];
  }
  if (largest_step) chain.factors[chain.count++] = &PowerOfTenTable.large_powers[kLargePowerCount - 1];
  return chain;
}

Extended DecimalValue(const DecimalLiteral& literal) {
  if (literal.significant_digits == 0) {  // no digit, or zeros only
    return ApplySign(literal.negative, kPositiveZero);
  }
  const std::int64_t decimal_exponent = literal.point_place + literal.exponent;
  if (decimal_exponent >= kDecimalExponentLimit) {
    return ApplySign(literal.negative, kTwoTo127);
  }
  if (decimal_exponent <= -kDecimalExponentLimit) {
    return ApplySign(literal.negative, kPositiveZero);
  }
  const std::int64_t kept_digits =
      literal.significant_digits < kMantissaDigits ? literal.significant_digits
                                                   : kMantissaDigits;
  // |scale| <= 4932 + 18 = 4950, as ScaleByPowerOfTen requires.
  const int scale = static_cast<int>(decimal_exponent - kept_digits);
  const auto mantissa = static_cast<std::int64_t>(literal.mantissa);
  if (scale == 0) return ApplySign(literal.negative, ExtendedFromInt64(mantissa));
  // M x R or M / R with R = ScaleByPowerOfTen(1, |scale|), in one call.
  const PowerOfTenChain chain = ChainOfPowerOfTen(scale > 0 ? scale : -scale);
  // Near the bottom the divisor may be infinity, and the quotient 0.
  const Extended magnitude =
      scale > 0 ? ExtendedMultiplyByProduct(mantissa, chain.small_power, chain.factors, chain.count)
                : ExtendedDivideByProduct(mantissa, chain.small_power, chain.factors, chain.count);
  return ApplySign(literal.negative, magnitude);
}

}  // namespace

Extended ScanRadixNumber(Cursor cursor) {
  // Octal unless a base letter says otherwise; any other character is the
  // first digit candidate.
  unsigned shift = kBaseLetterShifts[cursor.Peek()];
  if (shift != 0) {
    ++cursor.at;
  } else {
    shift = 3;
  }
  return ScanRadixDigits(cursor, shift);
}

Extended ScanRadixDigits(Cursor cursor, unsigned shift) {
  return ExtendedFromInt64(RadixDigitsResult(cursor, shift));
}

Extended ScanDecimalNumber(Cursor cursor) { return DecimalValue(ReadDecimalLiteral(cursor)); }

}  // namespace number_scan

std::int32_t ValueFromNumber(Extended x) {
  // The low 32 bits, read as signed (modulo 2^32 in C++20).
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(ExtendedToInt64(x)));
}

Extended ScaleByPowerOfTen(Extended x, int n) {
  number_scan::PowerOfTenChain chain = number_scan::ChainOfPowerOfTen(n);
  // Beyond 10^4096, x takes T9 first; the chain holds it last.
  if (n > number_scan::kLargestStep) x = ExtendedMultiply(x, *chain.factors[--chain.count]);
  // The product alone, rounded step by step (its factor 1 changes nothing).
  const Extended power =
      ExtendedMultiplyByProduct(1, chain.small_power, chain.factors, chain.count);
  // Decimal literals scale 1, and 1 x p is p: no rounding to do.
  return x == number_scan::kOne ? power : ExtendedMultiply(x, power);
}
