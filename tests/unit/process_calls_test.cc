// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The process, memory and thread-local storage services of the stand-in.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "posix_calls.h"
#include "process_calls.h"
#include "winapi.h"

namespace {

TEST(ExitProcessDeathTest, TheStatusCarriesTheLowEightBits) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::pair<UINT, int> cases[] = {{0, 0}, {255, 255}, {0xFFFFFFFBu, 251}, {256, 0},
                                        {0x12345678u, 0x78}};
  for (const auto& [code, status] : cases) {
    EXPECT_EXIT(ExitProcess(code), testing::ExitedWithCode(status), "") << "code " << code;
  }
}

// One slot, which the main thread's state takes: a second TlsAlloc while
// it is taken finds none, as on a system out of slots.
TEST(ThreadLocalStorage, TheOneSlotIsTakenAndComesBack) {
  const DWORD slot = TlsAlloc();
  ASSERT_NE(slot, TLS_OUT_OF_INDEXES);
  EXPECT_EQ(TlsAlloc(), TLS_OUT_OF_INDEXES);
  int value = 0;
  EXPECT_TRUE(TlsSetValue(slot, &value));
  EXPECT_FALSE(TlsSetValue(slot + 1, &value));
  EXPECT_FALSE(TlsFree(slot + 1));
  EXPECT_TRUE(TlsFree(slot));
  EXPECT_FALSE(TlsSetValue(slot, &value));
  EXPECT_FALSE(TlsFree(slot));
  EXPECT_EQ(TlsAlloc(), slot);
  EXPECT_TRUE(TlsFree(slot));
}

// One block of up to 64 bytes, the main thread's state, zero-filled each
// time it is taken; anything more finds no memory.
TEST(GlobalMemory, TheOneBlockIsZeroFilledAndComesBack) {
  for (const UINT flags : {GMEM_FIXED | GMEM_ZEROINIT, GMEM_FIXED}) {
    for (const SIZE_T size : {SIZE_T{64}, SIZE_T{1}, SIZE_T{0}}) {
      auto* const block = static_cast<unsigned char*>(GlobalAlloc(flags, size));
      ASSERT_NE(block, nullptr) << size << " bytes";
      const std::vector<unsigned char> zeros(64, 0);
      EXPECT_EQ(std::memcmp(block, zeros.data(), 64), 0) << size << " bytes";
      EXPECT_EQ(GlobalAlloc(flags, size), nullptr) << "a second block of " << size << " bytes";
      std::memset(block, 0xA5, 64);
      EXPECT_EQ(GlobalFree(block), nullptr);
      EXPECT_EQ(GlobalFree(block), block) << "freed twice";
    }
  }
  EXPECT_EQ(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, 65), nullptr);
  int elsewhere = 0;
  EXPECT_EQ(GlobalFree(&elsewhere), &elsewhere);
}

TEST(CommandLine, IsRebuiltFromTheArgumentsHandedOver) {
  const char* const argv[] = {"vorka", "a b", "", "c\td"};
  EXPECT_TRUE(RememberProcessArguments(4, argv));
  EXPECT_STREQ(GetCommandLineA(), "vorka \"a b\" \"\" c\td");
}

// The command line is kept in a static room of 512 bytes, its zero
// included, and takes memory of its own only when it does not fit there:
// one block, and back to the room for a short line after a long one, whole
// each time.
TEST(CommandLine, TakesMemoryOnlyBeyondItsStaticRoom) {
  constexpr std::size_t kRoom = 512;
  struct Case {
    std::size_t bytes;  // "vorka ", the value and the zero
    int blocks;
  };
  const Case cases[] = {{17, 0},     {kRoom - 1, 0}, {kRoom, 0}, {kRoom + 1, 1},
                        {100007, 1}, {10, 0},        {kRoom, 0}};
  for (const Case& c : cases) {
    const std::string value(c.bytes - 7, 'v');
    const char* const argv[] = {"vorka", value.c_str()};
    const int calls_before = posix_calls::MemoryCalls();
    ASSERT_TRUE(RememberProcessArguments(2, argv)) << c.bytes << " bytes";
    const int blocks = posix_calls::MemoryCalls() - calls_before;
    EXPECT_EQ(blocks, c.blocks) << c.bytes << " bytes";
    EXPECT_EQ(std::strlen(GetCommandLineA()) + 1, c.bytes);
    EXPECT_TRUE(GetCommandLineA() == "vorka " + value) << c.bytes << " bytes";
  }
}

#if defined(__SANITIZE_ADDRESS__)
#define VORKA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORKA_ADDRESS_SANITIZER 1
#endif
#endif

#ifndef VORKA_ADDRESS_SANITIZER
// The command line is the one block of memory the layer takes for the
// program. Without memory for it the arguments are not taken, so that the
// process's entry ends start-up with 255, and GetCommandLineA gives an empty
// line, not a stale one. Exits 0 when that holds.
[[noreturn]] void RememberArgumentsWithoutMemory(int argc, const char* const* argv) {
  // The address space the process has now, and 64 KiB more: far too little
  // for the arguments' megabyte.
  long pages = 0;
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr || std::fscanf(statm, "%ld", &pages) != 1) _exit(2);
  std::fclose(statm);
  const auto limit = static_cast<rlim_t>(pages * sysconf(_SC_PAGESIZE) + (64 << 10));
  const rlimit address_space{limit, limit};
  if (setrlimit(RLIMIT_AS, &address_space) != 0) _exit(3);
  const bool remembered = RememberProcessArguments(argc, argv);
  _exit(!remembered && GetCommandLineA()[0] == '\0' ? 0 : 1);
}

// Not under AddressSanitizer, whose allocator cannot live under a limit on
// the address space.
TEST(CommandLineDeathTest, NoMemoryForItIsReported) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const std::string long_argument(1 << 20, 'x');
  const char* const argv[] = {"vorka", long_argument.c_str()};
  EXPECT_EXIT(RememberArgumentsWithoutMemory(2, argv), testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
