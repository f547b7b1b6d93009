// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The floating-point environment of the whole process.
#ifndef VORKA_PLATFORM_FPU_H_
#define VORKA_PLATFORM_FPU_H_

#include <cstdint>

// All exceptions masked, 64-bit significand, round to nearest (ties to even).
inline constexpr std::uint16_t kExtendedControlWord = 0x133F;

// Loads the x87 control word; does nothing on processors without an x87 unit,
// where the conversion does its extended arithmetic in software.
void LoadFloatingPointControlWord(std::uint16_t control_word);

#endif  // VORKA_PLATFORM_FPU_H_
