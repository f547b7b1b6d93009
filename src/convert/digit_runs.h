// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// Stepping over long runs of digits or zeros several bytes at a time: a
// value text may hold 32767 digits, and the general readers only count
// most of them. The tests look at each byte of a word on its own, so byte
// order is no matter.
#ifndef VORKA_CONVERT_DIGIT_RUNS_H_
#define VORKA_CONVERT_DIGIT_RUNS_H_

#include <cstdint>
#include <cstring>

namespace number_scan {

inline constexpr std::uint64_t kEveryByte = 0x0101010101010101u;

inline std::uint64_t LoadEightBytes(const unsigned char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// Zero when every byte is "0" to "9": its high nibble is 3, and adding 6
// keeps it 3. A byte whose sum carries into the next is 0xFA or above and
// fails itself.
inline std::uint64_t NonDigitBits(std::uint64_t word) {
  const std::uint64_t high_nibbles = 0xF0 * kEveryByte;
  return ((word & high_nibbles) | (((word + 6 * kEveryByte) & high_nibbles) >> 4)) ^
         (0x33 * kEveryByte);
}

inline bool AreEightDigits(std::uint64_t word) { return NonDigitBits(word) == 0; }

// Very long runs go 32 bytes at a time: four words tested together cost
// hardly more than one.
inline bool AreThirtyTwoDigits(const unsigned char* at) {
  return (NonDigitBits(LoadEightBytes(at)) | NonDigitBits(LoadEightBytes(at + 8)) |
          NonDigitBits(LoadEightBytes(at + 16)) | NonDigitBits(LoadEightBytes(at + 24))) == 0;
}

inline bool AreThirtyTwoZeros(const unsigned char* at) {
  const std::uint64_t zeros = '0' * kEveryByte;
  return ((LoadEightBytes(at) ^ zeros) | (LoadEightBytes(at + 8) ^ zeros) |
          (LoadEightBytes(at + 16) ^ zeros) | (LoadEightBytes(at + 24) ^ zeros)) == 0;
}

// The end of the run of "0" that starts at `at`.
inline const unsigned char* EndOfZeros(const unsigned char* at, const unsigned char* end) {
  while (end - at >= 32 && AreThirtyTwoZeros(at)) at += 32;
  while (end - at >= 8 && LoadEightBytes(at) == '0' * kEveryByte) at += 8;
  while (at != end && *at == '0') ++at;
  return at;
}

// The end of the run of "0" to "9" that starts at `at`.
inline const unsigned char* EndOfDigits(const unsigned char* at, const unsigned char* end) {
  while (end - at >= 32 && AreThirtyTwoDigits(at)) at += 32;
  while (end - at >= 8 && AreEightDigits(LoadEightBytes(at))) at += 8;
  while (at != end && *at >= '0' && *at <= '9') ++at;
  return at;
}

}  // namespace number_scan

#endif  // VORKA_CONVERT_DIGIT_RUNS_H_
