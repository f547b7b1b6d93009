// Number conversion: reading a number literal into an extended real,
// reducing it to the 32-bit Value, and writing a Value in the four bases.
#ifndef VORKA_CONVERT_CONVERT_H_
#define VORKA_CONVERT_CONVERT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "convert/extended.h"

// Reads a radix literal ("&" base letter, digits, width suffix) or a decimal
// literal (sign, digits with a point, exponent). Never fails: a text that
// does not begin with a number gives 0; whatever follows the number is ignored.
Extended NumberFromText(std::string_view text);

// Rounds to an integer (ties to even) and keeps the low 32 bits; anything
// outside the signed 64-bit range gives 0.
std::int32_t ValueFromNumber(Extended x);

// x times 10^n, for 1 <= n <= 4950, built from the power-of-ten table.
Extended ScaleByPowerOfTen(Extended x, int n);

// The 32-bit pattern of the Value as unsigned digits, without leading zeros
// ("0" for 0). An empty text only when memory runs out.
std::string BinaryText(std::int32_t v);
std::string OctalText(std::int32_t v);
std::string HexText(std::int32_t v);

// A sign column (blank, or "-" for negative numbers), then the digits.
std::string DecimalText(std::int32_t n);

#endif  // VORKA_CONVERT_CONVERT_H_
