// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// Process, memory, thread-local storage and COM services for POSIX systems.
//
// An ordinary run takes no memory from the heap: the command line and the
// main thread's state block fit in static storage sized for them, and the
// heap serves only what does not fit, such as a command line of megabytes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "command_line_builder.h"
#include "posix_layer.h"
#include "winapi.h"

namespace {

// Room for the program's path and a value of hundreds of digits.
constexpr std::size_t kStaticCommandLineBytes = 512;
char static_command_line[kStaticCommandLineBytes];
// Built once from the arguments and kept for the process's whole life; on
// the heap only when it does not fit above.
char* command_line = nullptr;

// Windows guarantees at least 64 slots per process. A value set is not
// kept: there is no call here to read one back, as the program reads
// nothing back.
constexpr DWORD kTlsSlots = 64;
std::uint64_t tls_slots_taken = 0;

std::uint64_t SlotBit(DWORD index) { return std::uint64_t{1} << index; }

// One small block, for the 64 bytes of the main thread's state.
constexpr std::size_t kStaticBlockBytes = 64;
alignas(std::max_align_t) unsigned char static_block[kStaticBlockBytes];
bool static_block_taken = false;

void ReleaseCommandLine() {
  if (command_line != static_command_line) std::free(command_line);
  command_line = nullptr;
}

}  // namespace

bool RememberProcessArguments(int argc, const char* const* argv) {
  ReleaseCommandLine();
  const std::size_t size = CommandLineSize(argc, argv);
  char* const line = size <= kStaticCommandLineBytes ? static_command_line
                                                     : static_cast<char*>(std::malloc(size));
  if (line == nullptr) return false;
  WriteCommandLine(argc, argv, line);
  command_line = line;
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
  for (DWORD index = 0; index < kTlsSlots; ++index) {
    if ((tls_slots_taken & SlotBit(index)) == 0) {
      tls_slots_taken |= SlotBit(index);
      return index;
    }
  }
  return TLS_OUT_OF_INDEXES;
}

BOOL TlsSetValue(DWORD index, LPVOID) {
  return index < kTlsSlots && (tls_slots_taken & SlotBit(index)) != 0 ? TRUE : FALSE;
}

BOOL TlsFree(DWORD index) {
  if (index >= kTlsSlots || (tls_slots_taken & SlotBit(index)) == 0) return FALSE;
  tls_slots_taken &= ~SlotBit(index);
  return TRUE;
}

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  const bool zeroed = (flags & GMEM_ZEROINIT) != 0;
  if (bytes <= kStaticBlockBytes && !static_block_taken) {
    static_block_taken = true;
    if (zeroed) std::memset(static_block, 0, kStaticBlockBytes);
    return static_block;
  }
  // Zero bytes still give a block of its own, as on Windows.
  const SIZE_T size = bytes == 0 ? 1 : bytes;
  return zeroed ? std::calloc(1, size) : std::malloc(size);
}

HGLOBAL GlobalFree(HGLOBAL memory) {
  if (memory == static_block) {
    static_block_taken = false;
  } else {
    std::free(memory);
  }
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
