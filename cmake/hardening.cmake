# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# How a program that the project links itself (VORKA_STANDALONE) is
# hardened and linked: the program's build (CMakeLists.txt) and the programs
# that the checks and the benchmarks measure it against
# (tests/e2e/alike/CMakeLists.txt) include this file, so that both are built
# the same way. A distribution's build (VORKA_STANDALONE off) takes its own
# flags instead (debian/rules: dpkg-buildflags).
#
# vorka_harden_objects(TARGET...): the compile options, for every target
#   whose objects go into the program.
# vorka_link_standalone(TARGET): links the program statically and stripped,
#   position-independent where the C library starts such a program.
include_guard(GLOBAL)
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)

set(vorka_hardening_options)
set(vorka_hardened_elf OFF)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT WIN32 AND NOT APPLE
    AND NOT CMAKE_SYSTEM_NAME STREQUAL "WASI")
  # Linux and the other ELF systems. (A WebAssembly module keeps its return
  # addresses on a stack of the engine's, out of the module's memory, and
  # loads at no address: none of this applies to it.)
  set(vorka_hardened_elf ON)
  # - a canary between the locals and the return address of each function
  #   with an array or a local whose address is taken, checked on return;
  # - a probe of each page when a function's frame is larger than one, so
  #   that no frame can step over the guard page below the stack into other
  #   memory;
  # - on arm64 the return address signed on entry and checked on return
  #   (pointer authentication; on a processor without it the instructions
  #   do nothing), and branch targets marked (which the kernel enforces
  #   only when every object of the program is marked, as Debian's musl is
  #   not).
  set(vorka_hardening_candidates -fstack-protector-strong -fstack-clash-protection)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
    list(APPEND vorka_hardening_candidates -mbranch-protection=standard)
  endif()
  foreach(flag IN LISTS vorka_hardening_candidates)
    string(MAKE_C_IDENTIFIER "VORKA_CXX_TAKES${flag}" taken)
    check_cxx_compiler_flag(${flag} ${taken})
    if(${taken})
      list(APPEND vorka_hardening_options ${flag})
    endif()
  endforeach()
endif()
if(WIN32 AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  # VORKA.exe: the canaries, whose value the program's own entry seeds
  # (src/platform/win32/stack_guard.h). No stack probes: Windows commits the
  # stack a page at a time through its guard page, and the compiler already
  # probes each page of a frame larger than one (___chkstk_ms). ASLR and
  # the data never executed are the linker's defaults, and NO_SEH is set
  # for the 32-bit program (cmake/windows.cmake).
  check_cxx_compiler_flag(-fstack-protector-strong VORKA_CXX_TAKES_fstack_protector_strong)
  if(VORKA_CXX_TAKES_fstack_protector_strong)
    list(APPEND vorka_hardening_options -fstack-protector-strong)
  endif()
endif()
if(NOT MSVC)
  check_linker_flag(CXX -static VORKA_LINKER_TAKES_STATIC)
  check_linker_flag(CXX -s VORKA_LINKER_TAKES_STRIP)
endif()
# The program loaded at a random address, as a shared library is (ASLR of
# its code): static-pie, which the C library's own start-up relocates;
# only where a static program can be linked at all (not under the
# sanitizers, whose runtimes are shared libraries), and not where the
# toolchain links every program statically already (the cross builds run
# under qemu, cmake/toolchain-linux-*.cmake): beside its -static, GCC
# gives the program the start-up of neither.
if(vorka_hardened_elf AND VORKA_LINKER_TAKES_STATIC
    AND NOT " ${CMAKE_EXE_LINKER_FLAGS} " MATCHES " -static ")
  check_linker_flag(CXX -static-pie VORKA_LINKER_TAKES_STATIC_PIE)
else()
  set(VORKA_LINKER_TAKES_STATIC_PIE OFF)
endif()

function(vorka_harden_objects)
  foreach(target IN LISTS ARGN)
    target_compile_options(${target} PRIVATE ${vorka_hardening_options})
    if(VORKA_LINKER_TAKES_STATIC_PIE)
      set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    endif()
  endforeach()
endfunction()

function(vorka_link_standalone target)
  if(MSVC)
    return()
  endif()
  if(VORKA_LINKER_TAKES_STATIC_PIE)
    target_link_options(${target} PRIVATE -static-pie)
  elseif(VORKA_LINKER_TAKES_STATIC)
    target_link_options(${target} PRIVATE -static)
  endif()
  if(VORKA_LINKER_TAKES_STRIP)
    target_link_options(${target} PRIVATE -s)
  endif()
endfunction()
