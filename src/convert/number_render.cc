// Writing a Value: its 32-bit pattern as unsigned binary, octal or
// hexadecimal digits, or its signed decimal form behind a sign column.
#include <cstdint>
#include <new>
#include <string>

#include "convert/convert.h"

namespace {

// The longest text: 32 binary digits; "-2147483648" needs only 11.
constexpr int kLongestText = 32;

// A new text of the given bytes; the empty text when memory runs out.
std::string NewText(const char* first, const char* last) {
  try {
    return std::string(first, last);
  } catch (const std::bad_alloc&) {
    return std::string();
  }
}

// Digits of the pattern, bits_per_digit at a time from the low end, without
// leading zeros. Octal's top digit thereby holds bits 31 and 30 alone.
std::string PatternDigits(std::int32_t v, unsigned bits_per_digit) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::uint32_t pattern = static_cast<std::uint32_t>(v);
  const std::uint32_t mask = (1u << bits_per_digit) - 1;
  char buffer[kLongestText];
  char* first = buffer + kLongestText;
  do {
    *--first = kDigits[pattern & mask];
    pattern >>= bits_per_digit;
  } while (pattern != 0);
  return NewText(first, buffer + kLongestText);
}

}  // namespace

std::string BinaryText(std::int32_t v) { return PatternDigits(v, 1); }
std::string OctalText(std::int32_t v) { return PatternDigits(v, 3); }
std::string HexText(std::int32_t v) { return PatternDigits(v, 4); }

std::string DecimalText(std::int32_t n) {
  // The magnitude in unsigned arithmetic, so that -2^31 has one too.
  std::uint32_t magnitude = static_cast<std::uint32_t>(n);
  if (n < 0) magnitude = 0u - magnitude;
  char buffer[kLongestText];
  char* first = buffer + kLongestText;
  do {
    *--first = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  *--first = n < 0 ? '-' : ' ';
  return NewText(first, buffer + kLongestText);
}
