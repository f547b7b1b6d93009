// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// Writing Values in binary, octal, hexadecimal and signed decimal.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "convert/convert.h"

namespace {

// While set, every allocation through operator new fails.
bool fail_allocations = false;

// The strto functions read up to a terminating null, which a view does not promise; the copy
// supplies one for c_str().
std::string Terminated(const ShortText& text) { return std::string(text.View()); }

}  // namespace

// Replaces the global allocator of the whole test program, so GoogleTest and std::string go
// through it as well, and the flag must stay set only briefly.
void* operator new(std::size_t size) {
  if (fail_allocations) throw std::bad_alloc();
  // malloc(0) may return null, which would look like exhausted memory, so an empty request asks
  // for one byte.
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
// The memory came from malloc and must go back through free; the sized form below has to match,
// since the compiler may call either.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

TEST(NumberRender, TellingValues) {
  struct Case {
    std::int32_t value;
    std::string binary, octal, decimal, hex;
  };
  // Negative values show their 32-bit two's complement pattern except in decimal. In octal, 32
  // bits make ten groups of three and a top group of two, so -1 starts with 3. Decimal texts hold
  // a blank where the minus sign would stand.
  const Case cases[] = {
      {0, "0", "0", " 0", "0"},
      {1, "1", "1", " 1", "1"},
      {8, "1000", "10", " 8", "8"},
      {10, "1010", "12", " 10", "A"},
      {255, "11111111", "377", " 255", "FF"},
      {256, "100000000", "400", " 256", "100"},
      {0xABCDEF, "101010111100110111101111", "52746757", " 11259375", "ABCDEF"},
      {1000000000, "111011100110101100101000000000", "7346545000", " 1000000000", "3B9ACA00"},
      {0x40000000, "1" + std::string(30, '0'), "10000000000", " 1073741824", "40000000"},
      {-1, std::string(32, '1'), "37777777777", "-1", "FFFFFFFF"},
      {-10, "11111111111111111111111111110110", "37777777766", "-10", "FFFFFFF6"},
      {-255, "11111111111111111111111100000001", "37777777401", "-255", "FFFFFF01"},
      {-1000000000, "11000100011001010011011000000000", "30431233000", "-1000000000",
       "C4653600"},
      {INT32_MIN, "1" + std::string(31, '0'), "20000000000", "-2147483648", "80000000"},
      {INT32_MAX, std::string(31, '1'), "17777777777", " 2147483647", "7FFFFFFF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BinaryText(c.value).View(), c.binary) << c.value;
    EXPECT_EQ(OctalText(c.value).View(), c.octal) << c.value;
    EXPECT_EQ(DecimalText(c.value).View(), c.decimal) << c.value;
    EXPECT_EQ(HexText(c.value).View(), c.hex) << c.value;
  }
}

TEST(NumberRender, DecimalTextOfTextLengths) {
  EXPECT_EQ(DecimalText(0).View(), " 0");
  EXPECT_EQ(DecimalText(2).View(), " 2");
  EXPECT_EQ(DecimalText(3).View(), " 3");
  EXPECT_EQ(DecimalText(32767).View(), " 32767");
}

TEST(NumberRender, EveryDigitCountRoundTrips) {
  // A single 1 bit at each place: the texts keep their inner zeros.
  for (int bit = 0; bit < 32; ++bit) {
    const std::uint32_t pattern = std::uint32_t{1} << bit;
    // Bit 31 turns into INT32_MIN, so the last round also covers a negative value.
    const auto v = static_cast<std::int32_t>(pattern);
    EXPECT_EQ(std::strtoul(Terminated(BinaryText(v)).c_str(), nullptr, 2), pattern) << bit;
    EXPECT_EQ(std::strtoul(Terminated(OctalText(v)).c_str(), nullptr, 8), pattern) << bit;
    EXPECT_EQ(std::strtoul(Terminated(HexText(v)).c_str(), nullptr, 16), pattern) << bit;
    // The length shows that no leading zeros are written: bit 5 gives "100000", six digits.
    EXPECT_EQ(BinaryText(v).View().size(), static_cast<std::size_t>(bit + 1)) << bit;
    // strtol skips the blank in front of a non-negative number.
    EXPECT_EQ(std::strtol(Terminated(DecimalText(v)).c_str(), nullptr, 10), v) << bit;
  }
}

TEST(NumberRender, NeedsNoMemory) {
  // The report never lacks a rendering, however short memory is.
  fail_allocations = true;
  // -1 gives 32 binary digits, and INT32_MIN below fills eleven characters, sign included.
  const ShortText binary = BinaryText(-1);
  const ShortText decimal = DecimalText(INT32_MIN);
  // Must come before the checks, because building the expected string or a failure message may
  // allocate.
  fail_allocations = false;
  EXPECT_EQ(binary, std::string(32, '1'));
  EXPECT_EQ(decimal, "-2147483648");
}
