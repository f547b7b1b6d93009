# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# The Windows build, included from CMakeLists.txt when WIN32.

enable_language(RC)

# Every Windows program of the build is linked statically: VORKA.exe needs no
# DLL beyond the system's, and the test programs run anywhere, under Wine too.
add_link_options(-static -static-libgcc -static-libstdc++)

# VORKA.exe: a console program carrying its icon and version record.
set_target_properties(vorka PROPERTIES OUTPUT_NAME VORKA)
target_sources(vorka PRIVATE res/vorka.rc)
set_property(SOURCE res/vorka.rc APPEND PROPERTY OBJECT_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/res/vorka.ico)
target_link_options(vorka PRIVATE -static -static-libgcc -static-libstdc++ -mconsole)
# No link time in the file header: the same sources give the same bytes.
target_link_options(vorka PRIVATE -Wl,--no-insert-timestamp)
# The 32-bit program says in its header that it has no exception handlers
# (NO_SEH): the system then dispatches no exception to a handler address
# found on the stack, which is how an overwritten handler record would take
# control. It has none of its own to list (it throws nothing and is built
# without unwind tables), so SafeSEH's table would be empty anyway. (The
# 64-bit program's handlers are in tables of the file, not on the stack.)
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
  target_link_options(vorka PRIVATE -Wl,--no-seh)
endif()

if(NOT VORKA_BUILD_TESTS)
  return()
endif()

# The program's entry, and its seeding of the stack canaries, with a
# stand-in for the program's start-up that only prints the canaries' value
# (tests/windows/stack_guard_probe.cc), built as VORKA.exe is.
if(VORKA_STANDALONE)
  add_executable(vorka_stack_guard_probe src/platform/win32/main_win32.cc src/platform/win32/stack_guard.cc
    tests/windows/stack_guard_probe.cc)
  target_include_directories(vorka_stack_guard_probe PRIVATE src src/platform/win32)
  target_compile_options(vorka_stack_guard_probe PRIVATE -fno-exceptions -fno-asynchronous-unwind-tables)
  target_link_options(vorka_stack_guard_probe PRIVATE -static -mconsole -nostartfiles)
  vorka_harden_objects(vorka_stack_guard_probe)
endif()

# The unit tests link tests/unit/fake_winapi.cc, an in-memory console that defines
# the console and process calls itself; beside the dllimport declarations of
# <windows.h> those definitions clash. So the libraries that call the API are
# built a second time, against the stand-in header (plain C++, no system
# calls in it), and the unit tests link that flavour. VORKA.exe alone sees the
# real API.
add_library(vorka_winapi_standin INTERFACE)
target_include_directories(vorka_winapi_standin INTERFACE src/platform/standin)
set(api_libraries vorka_winapi vorka_console vorka_front vorka_startup)
foreach(library IN ITEMS vorka_console vorka_front vorka_startup)
  get_target_property(sources ${library} SOURCES)
  get_target_property(links ${library} LINK_LIBRARIES)
  # Each API library links the stand-in flavour of the others.
  foreach(api_library IN LISTS api_libraries)
    list(TRANSFORM links REPLACE "^${api_library}$" "${api_library}_standin")
  endforeach()
  add_library(${library}_standin STATIC ${sources})
  target_include_directories(${library}_standin PUBLIC src)
  target_link_libraries(${library}_standin PUBLIC ${links})
endforeach()
set(VORKA_TESTED_LIBRARY vorka_startup_standin)

# Built on another system, the tests run under Wine, in a Wine prefix of
# this tree's own (tests/windows/wine_run.sh, which makes it): ctest lists
# and runs their cases through it, the 32-bit ones under Wine's 32-bit
# loader, which qemu-i386 emulates.
if(CMAKE_CROSSCOMPILING AND CMAKE_HOST_UNIX AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(VORKA_WINE_RUN ${CMAKE_SOURCE_DIR}/tests/windows/wine_run.sh --prefix ${CMAKE_BINARY_DIR}/wine-prefix)
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
    list(APPEND VORKA_WINE_RUN --32-bit-side)
    set(VORKA_WINE_32_BIT ON)
  endif()
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VORKA_WINE_RUN})
endif()

# The console test driver (GoogleTest): starts VORKA.exe and reads the
# console back through the real API; under Wine in a terminal of its own.
# Under Wine the 32-bit program is driven by the 64-bit tree's driver
# (tests/windows/i686_test.sh): the i686 tree built for Wine builds none.
if(VORKA_WINE_32_BIT)
  return()
endif()
add_executable(vorka_console_driver tests/windows/console_driver.cc)
target_link_libraries(vorka_console_driver PRIVATE vorka_winapi GTest::gtest)
vorka_test_code(vorka_console_driver)
# The program's texts as the tests expect them (CMakeLists.txt makes the header).
target_include_directories(vorka_console_driver PRIVATE ${CMAKE_BINARY_DIR}/generated)
add_dependencies(vorka_console_driver vorka)
if(VORKA_WINE_RUN)
  set_target_properties(vorka_console_driver PROPERTIES CROSSCOMPILING_EMULATOR "${VORKA_WINE_RUN};--terminal")
endif()
