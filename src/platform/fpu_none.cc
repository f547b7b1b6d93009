// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
#include "platform/fpu.h"

void LoadFloatingPointControlWord(std::uint16_t) {}
