// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
#include "platform/fpu.h"

void LoadFloatingPointControlWord(std::uint16_t control_word) {
  asm volatile("fldcw %0" : : "m"(control_word));
}
