// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// Process, memory, thread-local storage and COM services, on POSIX and WASI.
//
// An ordinary run takes no memory from the system: the command line and the
// main thread's state block fit in static storage sized for them. Only a
// command line that does not fit, one of megabytes, takes memory of its own
// (CommandLineMemory).
#include "process_calls.h"

#include <unistd.h>

#include <cstddef>
#include <cstring>

#include "command_line.h"
#include "console_calls.h"
#include "display.h"
#include "winapi.h"

namespace {

// Room for the program's path and a value of hundreds of digits.
constexpr std::size_t kStaticCommandLineBytes = 512;
char static_command_line[kStaticCommandLineBytes];
// Built once from the arguments and kept for the process's whole life; in
// memory of its own, of command_line_bytes, only when it does not fit above.
char* command_line = nullptr;
std::size_t command_line_bytes = 0;

// The one thread-local slot, which the main thread's state takes. A value
// set is not kept: there is no call here to read one back, as the program
// reads nothing back.
constexpr DWORD kTlsSlot = 0;
bool tls_slot_taken = false;

// The one block of global memory, for the 64 bytes of the main thread's
// state; a second one, or a larger one, finds no memory.
constexpr std::size_t kBlockBytes = 64;
alignas(std::max_align_t) unsigned char block[kBlockBytes];
bool block_taken = false;

void ReleaseCommandLine() {
  if (command_line != nullptr && command_line != static_command_line) {
    ReleaseCommandLineMemory(command_line, command_line_bytes);
  }
  command_line = nullptr;
}

}  // namespace

bool RememberProcessArguments(int argc, const char* const* argv) {
  ReleaseCommandLine();
  const std::size_t size = CommandLineSize(argc, argv);
  char* const line = size <= kStaticCommandLineBytes ? static_command_line : CommandLineMemory(size);
  if (line == nullptr) return false;
  WriteCommandLine(argc, argv, line);
  command_line = line;
  command_line_bytes = size;
  return true;
}

HRESULT CoInitialize(LPVOID) { return 0; }  // S_OK; nothing here uses COM

void CoUninitialize() {}

LPSTR GetCommandLineA() {
  // Windows never fails this call; without arguments handed over the line
  // is empty, and so is the tail.
  static char no_command_line[] = "";
  return command_line != nullptr ? command_line : no_command_line;
}

DWORD TlsAlloc() {
  if (tls_slot_taken) return TLS_OUT_OF_INDEXES;
  tls_slot_taken = true;
  return kTlsSlot;
}

BOOL TlsSetValue(DWORD index, LPVOID) { return index == kTlsSlot && tls_slot_taken ? TRUE : FALSE; }

BOOL TlsFree(DWORD index) {
  if (index != kTlsSlot || !tls_slot_taken) return FALSE;
  tls_slot_taken = false;
  return TRUE;
}

// Zero-filled whatever the flags: a fixed block may hold anything, zeros too.
HGLOBAL GlobalAlloc(UINT, SIZE_T bytes) {
  if (bytes > kBlockBytes || block_taken) return nullptr;
  block_taken = true;
  std::memset(block, 0, kBlockBytes);
  return block;
}

// As on Windows: NULL when the block is freed, else the handle given.
HGLOBAL GlobalFree(HGLOBAL memory) {
  if (memory != block || !block_taken) return memory;
  block_taken = false;
  return nullptr;
}

void ExitProcess(UINT exit_code) {
  // All that the run drew, on a terminal in one write.
  FlushConsoleOutput();
  _exit(HostExitStatus(exit_code));
}
