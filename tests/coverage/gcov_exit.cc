// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The program of the coverage tree is linked with --wrap=_exit: its counts
// are written before the process ends, as _exit skips the writing at exit.
extern "C" {
void __gcov_dump();  // NOLINT(bugprone-reserved-identifier)
[[noreturn]] void __real__exit(int status);  // NOLINT(bugprone-reserved-identifier)

[[noreturn]] void __wrap__exit(int status) {  // NOLINT(bugprone-reserved-identifier)
  __gcov_dump();
  __real__exit(status);
}
}  // extern "C"
