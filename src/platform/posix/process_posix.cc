// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// Process, memory, thread-local storage and COM services for POSIX systems.
#include <unistd.h>

#include <cstdlib>

#include "posix_layer.h"
#include "terminal.h"
#include "winapi.h"

namespace {

// Built once from the arguments and kept for the process's whole life.
char* command_line = nullptr;

// Windows guarantees at least 64 slots per process.
constexpr DWORD kTlsSlots = 64;
bool tls_slot_taken[kTlsSlots];
thread_local LPVOID tls_slot_value[kTlsSlots];

}  // namespace

bool RememberProcessArguments(int argc, const char* const* argv) {
  std::free(command_line);
  command_line = BuildCommandLine(argc, argv);
  return command_line != nullptr;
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
  for (DWORD index = 0; index < kTlsSlots; ++index) {
    if (!tls_slot_taken[index]) {
      tls_slot_taken[index] = true;
      tls_slot_value[index] = nullptr;
      return index;
    }
  }
  return TLS_OUT_OF_INDEXES;
}

BOOL TlsSetValue(DWORD index, LPVOID value) {
  if (index >= kTlsSlots || !tls_slot_taken[index]) return FALSE;
  tls_slot_value[index] = value;
  return TRUE;
}

BOOL TlsFree(DWORD index) {
  if (index >= kTlsSlots || !tls_slot_taken[index]) return FALSE;
  tls_slot_taken[index] = false;
  tls_slot_value[index] = nullptr;
  return TRUE;
}

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  // Zero bytes still give a block of its own, as on Windows.
  const SIZE_T size = bytes == 0 ? 1 : bytes;
  return (flags & GMEM_ZEROINIT) != 0 ? std::calloc(1, size) : std::malloc(size);
}

HGLOBAL GlobalFree(HGLOBAL memory) {
  std::free(memory);
  return nullptr;
}

BOOL CloseHandle(HANDLE handle) {
  if (handle == ConsoleInputPseudoHandle()) return TRUE;
  const int fd = DescriptorFromHandle(handle);
  if (fd < 0) return FALSE;
  return close(fd) == 0 ? TRUE : FALSE;
}

void ExitProcess(UINT exit_code) {
  // All that the run drew, in one write.
  FlushConsoleOutput();
  // A POSIX status carries the low 8 bits; _exit takes them from the int.
  _exit(static_cast<int>(exit_code & 0xFFu));
}
