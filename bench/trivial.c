// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
/* The smallest program the whole-process comparison measures against. */
int main(void) { return 0; }
