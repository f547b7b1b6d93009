// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The one command line that Windows gives a program, built from argv by the
// platform's rule: on POSIX as below (command_line_posix.cc); a
// WebAssembly host hands the tail as it stands, and the module joins it as
// it is (command_line_wasi.cc).
#ifndef VORKA_PLATFORM_STANDIN_COMMAND_LINE_H_
#define VORKA_PLATFORM_STANDIN_COMMAND_LINE_H_

#include <cstddef>

// On POSIX: the program's own name, then each argument after one blank. An argument
// that is empty or holds a blank is put in double quotes; every other one is
// taken byte for byte. The name is quoted when it is empty or holds any byte
// up to 32 and loses any double quotes of its own, so that the command tail
// always starts behind it.
//
// The bytes the line takes, its terminating zero included: measured first,
// so that a long argument list is copied once into one block.
std::size_t CommandLineSize(int argc, const char* const* argv);
// Writes the line and its zero into `line`, which has CommandLineSize bytes.
void WriteCommandLine(int argc, const char* const* argv, char* line);

// Memory for a line too long for the program's static room, nullptr when
// there is none, and its release. On POSIX, pages of their own from the
// system, so that the program carries no heap allocator of the C library;
// in the WebAssembly module, which has no such call, the C library's heap.
char* CommandLineMemory(std::size_t bytes);
void ReleaseCommandLineMemory(char* line, std::size_t bytes);

#endif  // VORKA_PLATFORM_STANDIN_COMMAND_LINE_H_
