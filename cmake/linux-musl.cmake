# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# What the musl toolchain files (toolchain-linux-musl-*.cmake) share: Debian's
# GCC for the processor's glibc target, with the headers, start-up files and C
# library of Debian's musl-dev for that processor instead of glibc's, linked
# statically. The program uses only the header-only part of the C++ library;
# GCC's C++ headers are taken as they are, in front of musl's C headers.
# The including file sets VORKA_MUSL_TRIPLE (e.g. x86_64-linux-musl),
# CMAKE_SYSTEM_PROCESSOR and CMAKE_CXX_COMPILER.
set(CMAKE_SYSTEM_NAME Linux)

set(vorka_musl_libraries /usr/lib/${VORKA_MUSL_TRIPLE})
set(vorka_musl_headers /usr/include/${VORKA_MUSL_TRIPLE})
if(NOT EXISTS ${vorka_musl_libraries}/musl-gcc.specs OR NOT EXISTS ${vorka_musl_headers}/stdlib.h)
  message(FATAL_ERROR "No musl for ${CMAKE_SYSTEM_PROCESSOR} in ${vorka_musl_libraries} "
    "and ${vorka_musl_headers}: install Debian's musl-dev for that architecture "
    "(tools/debian-packages.txt)")
endif()

# The compiler's header search without glibc's folders: its C++ folders and
# its own built-in headers, in the compiler's order, then musl's headers.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -xc++ -E -v /dev/null
  OUTPUT_QUIET ERROR_VARIABLE vorka_musl_search RESULT_VARIABLE vorka_musl_result)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=include
  OUTPUT_VARIABLE vorka_musl_builtin OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT vorka_musl_result EQUAL 0 OR NOT IS_DIRECTORY "${vorka_musl_builtin}")
  message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not run, or names no include folder")
endif()
string(REGEX REPLACE ".*#include <...> search starts here:\n(.*)\nEnd of search list.*" "\\1"
  vorka_musl_search "${vorka_musl_search}")
string(REPLACE "\n" ";" vorka_musl_search "${vorka_musl_search}")
set(vorka_musl_flags -nostdinc)
foreach(folder IN LISTS vorka_musl_search)
  string(STRIP "${folder}" folder)
  if(folder MATCHES "/c\\+\\+/")
    file(REAL_PATH "${folder}" folder)
    list(APPEND vorka_musl_flags "-isystem ${folder}")
  endif()
endforeach()
file(REAL_PATH "${vorka_musl_builtin}" vorka_musl_builtin)
list(APPEND vorka_musl_flags "-isystem ${vorka_musl_builtin}" "-isystem ${vorka_musl_headers}")
# GCC's C++ headers (bits/os_defines.h) test glibc's version with
# __GLIBC_PREREQ, which musl does not define: no glibc version is at hand.
list(APPEND vorka_musl_flags "'-D__GLIBC_PREREQ(major,minor)=0'")
list(JOIN vorka_musl_flags " " CMAKE_CXX_FLAGS_INIT)

# musl's start-up files and C library in place of glibc's: the GCC specs file
# that musl-dev gives its musl-gcc, with musl's start-up for a static-pie
# program (rcrt1.o, which relocates the program to where the kernel loaded
# it before anything else runs) and GCC's own link options for -static-pie,
# which that file leaves out. The program runs on any Linux.
set(vorka_musl_specs ${CMAKE_BINARY_DIR}/musl-gcc-static-pie.specs)
file(READ ${vorka_musl_libraries}/musl-gcc.specs vorka_specs)
set(vorka_musl_loader "-dynamic-linker /lib/ld-musl-${CMAKE_SYSTEM_PROCESSOR}.so.1")
set(vorka_musl_start "${vorka_musl_libraries}/Scrt1.o")
foreach(text IN ITEMS vorka_musl_loader vorka_musl_start)
  string(FIND "${vorka_specs}" "${${text}}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "${vorka_musl_libraries}/musl-gcc.specs does not say '${${text}}'")
  endif()
endforeach()
string(REPLACE "${vorka_musl_start}" "%{static-pie:${vorka_musl_libraries}/rcrt1.o;:${vorka_musl_start}}"
  vorka_specs "${vorka_specs}")
string(REPLACE "${vorka_musl_loader}"
  "%{!static-pie:${vorka_musl_loader}} %{static-pie:-static -pie --no-dynamic-linker -z text}"
  vorka_specs "${vorka_specs}")
file(WRITE ${vorka_musl_specs} "${vorka_specs}")
# The segments are laid out for a run that touches as few pages as a program
# that only writes its bytes (the standalone.page-faults check):
# - no read-only-after-relocation segment (-z norelro): musl's start-up of a
#   static program, static-pie too, never makes it read-only, and on arm64,
#   whose pages may be 64 KiB, the linker pads the file up to such a page
#   boundary for it. (What it would cover is little: the program keeps no
#   table of pointers, cp437.h, and relocates a few words at start-up.)
# - code, read-only data and headers in one segment (-z noseparate-code):
#   one mapping, which the kernel maps around the first fault, where three
#   segments fault three times; the file loses the padding between them, a
#   page on x86-64 and on arm64 up to 64 KiB for each segment, which would
#   take the arm64 program past its 64 KiB. None of it is writable: the
#   headers and read-only data are executable, which gives an attacker who
#   already controls the program's flow no more than the code does.
# Every program of the build links so (the compiler's own checks too, which
# could not link dynamically with musl's headers and glibc's C++ library).
set(CMAKE_EXE_LINKER_FLAGS_INIT
  "-static-pie -specs ${vorka_musl_specs} -Wl,-z,norelro -Wl,-z,noseparate-code")

# Libraries and headers come from musl's folders only; programs from the host.
set(CMAKE_FIND_ROOT_PATH ${vorka_musl_libraries})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The tests link GoogleTest, which needs the compiled part of the C++
# library; Debian's is built for glibc. The musl builds are the program alone,
# tested from outside (tests/*.sh, tests/*.py take the program's path).
set(VORKA_BUILD_TESTS OFF CACHE BOOL "Build the unit tests")
