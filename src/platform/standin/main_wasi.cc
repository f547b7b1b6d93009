// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The entry of the WebAssembly module, a WASI command. main() takes no
// arguments, so the C library's start-up fetches none: they and the
// environment are fetched here, into static room, and only a list too long
// for it (a command line of megabytes) takes memory from the heap. The
// arguments go to the platform layer, which builds the command line from
// them; the environment tells it the terminal. Start-up takes over.
#include <wasi/api.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "console/startup.h"
#include "host_environment.h"
#include "process_calls.h"

namespace {

using SizesGet = __wasi_errno_t (*)(__wasi_size_t* count, __wasi_size_t* bytes);
using StringsGet = __wasi_errno_t (*)(std::uint8_t** list, std::uint8_t* bytes);

// Room for an ordinary run's arguments (a value of hundreds of digits) or
// environment (COLUMNS and LINES, and some more).
struct Room {
  static constexpr std::size_t kStrings = 16;
  static constexpr std::size_t kBytes = 512;
  std::uint8_t* list[kStrings];
  std::uint8_t bytes[kBytes];
};
Room argument_room;
Room environment_room;

// The host's strings, ended by a null pointer, and their count; nullptr when
// there is no memory for them. A host that fails to give them gives none.
char** Fetch(SizesGet sizes_get, StringsGet strings_get, Room& room, int* count) {
  __wasi_size_t strings = 0;
  __wasi_size_t bytes = 0;
  std::uint8_t** list = room.list;
  *count = 0;
  if (sizes_get(&strings, &bytes) != __WASI_ERRNO_SUCCESS) strings = bytes = 0;
  if (strings >= Room::kStrings) {
    // A count whose list could not be addressed is a host in error.
    if (strings >= SIZE_MAX / sizeof *list) return nullptr;
    list = static_cast<std::uint8_t**>(std::malloc((strings + std::size_t{1}) * sizeof *list));
  }
  std::uint8_t* text = bytes > Room::kBytes ? static_cast<std::uint8_t*>(std::malloc(bytes))
                                            : room.bytes;
  if (list == nullptr || text == nullptr) return nullptr;
  if (strings > 0 && strings_get(list, text) != __WASI_ERRNO_SUCCESS) strings = 0;
  list[strings] = nullptr;
  *count = static_cast<int>(strings);
  return reinterpret_cast<char**>(list);
}

}  // namespace

int main() {
  int argc = 0;
  int environment_count = 0;
  char** const argv = Fetch(__wasi_args_sizes_get, __wasi_args_get, argument_room, &argc);
  char** const environment =
      Fetch(__wasi_environ_sizes_get, __wasi_environ_get, environment_room, &environment_count);
  // Without memory for these the program cannot start: it ends as a
  // start-up that cannot set up its state does, before any output.
  if (argv == nullptr || environment == nullptr || !RememberProcessArguments(argc, argv)) {
    ExitProcess(kStartupFailureStatus);
  }
  RememberHostEnvironment(environment, environment_count);
  ProcessEntry();
}
