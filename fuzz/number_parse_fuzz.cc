// The value parser on arbitrary bytes: NumberFromText and ValueFromNumber
// never fail, read nothing outside the text, and keep these properties:
// - blanks in front of a number change nothing, and neither does a zero byte
//   behind the text (byte 0 ends every literal);
// - a sign in front of a decimal literal negates it exactly;
// - a plain decimal literal with at most 18 significant digits and a scale
//   of at most 27 decimal places is the correctly rounded extended real,
//   which the C library's strtold gives too.
// Built with extended_both_paths.cc, every arithmetic step also runs on the
// x87 unit and in software, which must agree bit for bit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <string_view>

#include "convert/convert.h"
#include "convert/extended.h"
#include "extended_testing.h"
#include "fuzz_check.h"
#include "platform/fpu.h"

// The arithmetic on raw operands taken from the input, when both paths exist.
void CheckArithmeticAgreement(const std::uint8_t* data, std::size_t size);

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The longest text a value can be: it comes from a command line.
constexpr std::size_t kLongestText = 32767;

std::string Describe(std::string_view text) {
  std::string shown;
  for (unsigned char c : text.substr(0, 200)) {
    if (c >= 32 && c < 127) {
      shown += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      shown += escaped;
    }
  }
  return shown;
}

void ExpectSame(Extended got, Extended expected, const char* property, std::string_view text) {
  if (got == expected) return;
  FuzzFailure("%s fails for \"%s\": got {0x%016llX, 0x%04X}, expected {0x%016llX, 0x%04X}",
              property, Describe(text).c_str(), static_cast<unsigned long long>(got.significand),
              got.sign_exponent, static_cast<unsigned long long>(expected.significand),
              expected.sign_exponent);
}

// The whole text is [sign] digits [. digits] [E [sign] digits] with at most
// 18 significant digits and a scale (the power of ten M is multiplied by) of
// at most 27 places either way: then one rounding gives the result, as in
// strtold. Exponent letters other than "E"/"e" are left to the other checks.
bool IsPlainShortDecimal(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  long significant = 0, point_place = 0;
  bool seen_point = false, seen_digit = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (IsDigit(c)) {
      seen_digit = true;
      if (significant == 0 && c == '0') {
        if (seen_point) --point_place;
        continue;
      }
      ++significant;
      if (!seen_point) ++point_place;
    } else if (c == '.' && !seen_point) {
      seen_point = true;
    } else {
      break;
    }
  }
  if (!seen_digit || significant > 18) return false;
  long exponent = 0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t first_digit = i;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
      if (i - first_digit >= 4) return false;  // keep clear of the exponent hold
      exponent = exponent * 10 + (text[i] - '0');
    }
    if (i == first_digit) return false;
    if (negative) exponent = -exponent;
  }
  if (i != text.size()) return false;
  const long scale = point_place + exponent - significant;
  return significant == 0 || (scale >= -27 && scale <= 27);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  LoadFloatingPointControlWord(kExtendedControlWord);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CheckArithmeticAgreement(data, size);
  if (size > kLongestText) return 0;
  // The text is the input's own memory, so reading past it is caught.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Extended number = NumberFromText(text);
  const std::int32_t value = ValueFromNumber(number);
  (void)value;

  ExpectSame(NumberFromText(" \t\n" + std::string(text)), number, "leading blanks", text);
  ExpectSame(NumberFromText(std::string(text) + '\0' + "123"), number, "a zero byte behind", text);
  if (!text.empty() && (IsDigit(text[0]) || text[0] == '.')) {
    ExpectSame(NumberFromText("-" + std::string(text)), ExtendedNegate(number), "a minus sign", text);
    ExpectSame(NumberFromText("+" + std::string(text)), number, "a plus sign", text);
  }
  if (IsPlainShortDecimal(text)) {
    const std::string terminated(text);
    ExpectSame(number, FromLongDouble(std::strtold(terminated.c_str(), nullptr)),
               "correct rounding", text);
  }
  return 0;
}
