// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// Where the build has only one extended arithmetic (the software one alone,
// or no software one yet), there is nothing to compare it with.
#include <cstddef>
#include <cstdint>

void CheckArithmeticAgreement(const std::uint8_t*, std::size_t) {}
