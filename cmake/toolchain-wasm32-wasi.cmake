# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# vorka.wasm, a WASI command module (preview1), built by Debian's clang 14
# for wasm32-wasi: the C library and start-up code of wasi-libc (package
# wasi-libc, in /usr/include/wasm32-wasi and /usr/lib/wasm32-wasi, where
# Debian's clang looks for this target), the compiler's builtins
# (libclang-rt-14-dev-wasm32), the headers of the C++ library
# (libc++-14-dev-wasm32), wasm-ld (lld-14) and LLVM's archiver (llvm-14). No x87 unit: the software
# extended arithmetic. The program throws nothing.
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
# cmake/Platform/WASI.cmake, for CMake versions that do not know the system.
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions")
# Objects compiled for link-time optimisation are LLVM bitcode, which only
# LLVM's archiver indexes (llvm-14); binutils' ar leaves wasm-ld an archive
# without an index.
find_program(CMAKE_AR NAMES llvm-ar-14 REQUIRED)
find_program(CMAKE_RANLIB NAMES llvm-ranlib-14 REQUIRED)
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CMAKE_MODULE_PATH)
set(CMAKE_FIND_ROOT_PATH /usr/lib/wasm32-wasi /usr/include/wasm32-wasi)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
