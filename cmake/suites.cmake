# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
#
# Every check of the project as a ctest test, included from CMakeLists.txt
# when VORKA_SUITES is on (the dev preset). Beside this tree's own unit,
# platform and terminal tests:
#  - fixtures that build the other configurations, each by its preset into
#    its own folder (build-PRESET), and the release artifacts once, into
#    this tree's release/ folder; the checks of those artifacts read them
#    from there;
#  - the checks themselves, each run by tests/run_check.sh in a process
#    namespace of its own, which gives it a folder of evidence (kept when it
#    fails) and turns a missing tool into a skip with its reason, or into a
#    failure in the full run (VORKA_FULL_RUN=1).
# Labels: unit, platform, terminal, completions, tools, lint, windows, web,
# cross, wasm, package, release, standalone, fuzz, sanitizer, coverage, build,
# setup, slow, and quick on the checks of the quick round beside this tree's
# unit and platform cases. `ctest --preset dev -L LABEL` runs one suite.

set(VORKA_EVIDENCE_ROOT ${CMAKE_BINARY_DIR}/evidence)
set(VORKA_RELEASE ${CMAKE_BINARY_DIR}/release)
set(VORKA_RUN_CHECK ${CMAKE_SOURCE_DIR}/tests/run_check.sh)
# The Debian packages' version, the program's and the Debian revision, from
# the newest entry of debian/changelog.
file(STRINGS ${CMAKE_SOURCE_DIR}/debian/changelog vorka_changelog_head LIMIT_COUNT 1)
string(REGEX REPLACE "^vorka \\(([^)]*)\\).*" "\\1" VORKA_DEBIAN_VERSION "${vorka_changelog_head}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/debian/changelog)

# vorka_check(NAME COMMAND ... [NEEDS tool=package ...] [LABELS ...]
#             [TIMEOUT s] [FIXTURES_SETUP ...] [FIXTURES_REQUIRED ...]
#             [RESOURCE_LOCK ...] [ENVIRONMENT ...])
# Runs from the source folder, with a time limit (600 s unless given).
# Labels, fixtures and environment entries are separate arguments: a quoted
# list would reach ctest with its semicolons escaped, as one item.
function(vorka_check name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TIMEOUT"
    "COMMAND;NEEDS;LABELS;FIXTURES_SETUP;FIXTURES_REQUIRED;FIXTURES_CLEANUP;RESOURCE_LOCK;ENVIRONMENT")
  set(needs)
  foreach(need IN LISTS arg_NEEDS)
    list(APPEND needs --need ${need})
  endforeach()
  add_test(NAME ${name}
    COMMAND ${VORKA_RUN_CHECK} ${name} ${VORKA_EVIDENCE_ROOT} ${needs} -- ${arg_COMMAND}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 600)
  endif()
  set(fixtures ${arg_FIXTURES_REQUIRED})
  set_tests_properties(${name} PROPERTIES
    LABELS "${arg_LABELS}"
    TIMEOUT ${arg_TIMEOUT}
    SKIP_RETURN_CODE 125
    FIXTURES_REQUIRED "${fixtures}"
    ENVIRONMENT "VORKA_SOURCE=${CMAKE_SOURCE_DIR};VORKA_RELEASE=${VORKA_RELEASE};${arg_ENVIRONMENT}")
  foreach(property IN ITEMS FIXTURES_SETUP FIXTURES_CLEANUP RESOURCE_LOCK)
    if(arg_${property})
      set_tests_properties(${name} PROPERTIES ${property} "${arg_${property}}")
    endif()
  endforeach()
endfunction()

# Programs of other processors through qemu: registered with binfmt_misc, as
# GoogleTest's death tests start their program again, and Wine's 32-bit
# loader is such a program.
vorka_check(setup.qemu COMMAND ${CMAKE_SOURCE_DIR}/tools/binfmt-qemu.sh i386 aarch64 riscv64
  NEEDS qemu-aarch64-static=qemu-user-static TIMEOUT 120 LABELS setup FIXTURES_SETUP qemu)

# ---------------------------------------------------------------- builds
# vorka_preset_build(PRESET [TARGETS ...]): the fixture build.PRESET.
function(vorka_preset_build preset)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "TARGETS;NEEDS")
  set(targets)
  if(arg_TARGETS)
    list(JOIN arg_TARGETS " " targets)
    set(targets "--target ${targets}")
  endif()
  vorka_check(build.${preset}
    COMMAND sh -c "cmake --preset ${preset} && cmake --build --preset ${preset} ${targets}"
    NEEDS ${arg_NEEDS} TIMEOUT 1800 LABELS build FIXTURES_SETUP ${preset}
    RESOURCE_LOCK build-${preset})
endfunction()

vorka_preset_build(clang NEEDS clang++=clang)
vorka_preset_build(linux-aarch64 NEEDS aarch64-linux-gnu-g++=g++-aarch64-linux-gnu)
# riscv64: the program alone. Its cases would prove nothing that aarch64's
# do not: the same data model (LP64), the same 128-bit long double and so
# the same software arithmetic, the same unsigned char, little-endian.
vorka_preset_build(linux-riscv64 TARGETS vorka NEEDS riscv64-linux-gnu-g++=g++-riscv64-linux-gnu)
vorka_preset_build(linux-i686 NEEDS i686-linux-gnu-g++=g++-i686-linux-gnu)

# The release artifacts, built once for each commit (a second run of the
# checks keeps the release of the same commit): the packages, the programs
# and the zips that users download, and SHA256SUMS. Without --allow-dirty:
# a release is made from a commit, and the checks check what a release of
# this one would be, under its real names; with uncommitted changes it
# fails at once and names them (CONTRIBUTING.md). CI's fresh clone is
# always clean.
vorka_check(release.build
  COMMAND ${CMAKE_SOURCE_DIR}/tests/package/release_once.sh ${VORKA_RELEASE}/builds ${VORKA_RELEASE}/dist
  NEEDS dpkg-buildpackage=dpkg-dev dh=debhelper aarch64-linux-gnu-g++=g++-aarch64-linux-gnu
        /usr/lib/x86_64-linux-musl/musl-gcc.specs=musl-dev /usr/lib/aarch64-linux-musl/musl-gcc.specs=musl-dev:arm64
        i686-w64-mingw32-g++-posix=g++-mingw-w64-i686-posix
        x86_64-w64-mingw32-g++-posix=g++-mingw-w64-x86-64-posix
  TIMEOUT 2400 LABELS release build FIXTURES_SETUP release RESOURCE_LOCK release)

# ---------------------------------------------------------------- tests of other builds
# A ctest run in another build tree, build-PRESET by the fixture of that
# preset, or the folder DIR; the evidence of its checks stays in that tree.
function(vorka_tree_tests name preset)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "TIMEOUT;DIR" "LABELS;ARGS;FIXTURES;NEEDS;ENVIRONMENT")
  if(arg_DIR)
    set(dir ${arg_DIR})
  else()
    set(dir ${CMAKE_SOURCE_DIR}/build-${preset})
    list(APPEND arg_FIXTURES ${preset})
  endif()
  vorka_check(${name}
    COMMAND ctest --test-dir ${dir} --output-on-failure ${arg_ARGS}
    NEEDS ${arg_NEEDS} TIMEOUT ${arg_TIMEOUT} LABELS ${arg_LABELS} FIXTURES_REQUIRED ${arg_FIXTURES}
    ENVIRONMENT ${arg_ENVIRONMENT})
endfunction()

# Clang's tree, under AddressSanitizer and UndefinedBehaviorSanitizer: the
# first finding ends a case.
vorka_tree_tests(clang.tests clang ARGS -L "^(unit|platform)$" TIMEOUT 1200 LABELS unit sanitizer slow
  ENVIRONMENT ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1)
foreach(cpu IN ITEMS aarch64 i686)
  set(qemu_cpu ${cpu})
  if(cpu STREQUAL "i686")
    set(qemu_cpu i386)
  endif()
  vorka_tree_tests(cross.${cpu} linux-${cpu} TIMEOUT 2400 LABELS cross slow FIXTURES qemu
    NEEDS qemu-${qemu_cpu}-static=qemu-user-static)
endforeach()
# The riscv64 program in tmux panes and on pseudo-terminals, through qemu.
vorka_check(cross.riscv64 COMMAND python3 tests/e2e/terminal_test.py
    ${CMAKE_SOURCE_DIR}/build-linux-riscv64/vorka-emulated
  NEEDS python3=python3 tmux=tmux qemu-riscv64-static=qemu-user-static
  TIMEOUT 900 LABELS cross terminal FIXTURES_REQUIRED linux-riscv64 qemu)

# Each fuzz target for a bounded time from its seed corpus.
set(VORKA_FUZZ_SECONDS 60 CACHE STRING "How long each fuzz target runs in the checks")
file(GLOB vorka_fuzz_corpora LIST_DIRECTORIES true RELATIVE ${CMAKE_SOURCE_DIR}/fuzz/corpus
  ${CMAKE_SOURCE_DIR}/fuzz/corpus/*)
foreach(target IN LISTS vorka_fuzz_corpora)
  vorka_check(fuzz.${target}
    COMMAND ${CMAKE_SOURCE_DIR}/tests/fuzz_test.sh ${CMAKE_SOURCE_DIR}/build-clang/fuzz/fuzz_${target}
            ${CMAKE_SOURCE_DIR}/fuzz/corpus/${target} ${VORKA_FUZZ_SECONDS}
    TIMEOUT 900 LABELS fuzz slow FIXTURES_REQUIRED clang
    ENVIRONMENT ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1)
endforeach()

# ---------------------------------------------------------------- the WebAssembly module
# vorka.wasm as the release builds it (the fixture release.build; the
# release's second build in release.reproducible proves its bytes): the
# file itself (size, sections, imports, exports), and the runner under node
# against this tree's Unix program, byte for byte on pseudo-terminals of
# several sizes and without one.
set(VORKA_WASM ${VORKA_RELEASE}/builds/wasm32-wasi/vorka.wasm CACHE FILEPATH
  "The WebAssembly build of the program (vorka.wasm) that the wasm and web checks take")
vorka_check(wasm.module COMMAND python3 tests/package/wasm_module_test.py ${VORKA_WASM}
  NEEDS python3=python3 TIMEOUT 60 LABELS wasm FIXTURES_REQUIRED release)
vorka_check(wasm.node COMMAND python3 tests/e2e/wasm_test.py web/vorka-node.mjs ${VORKA_WASM}
  $<TARGET_FILE:vorka>
  NEEDS python3=python3 node=nodejs TIMEOUT 900 LABELS wasm terminal FIXTURES_REQUIRED release)
# The module on the screen buffer that a host such as the web page shows,
# against this tree's program in tmux on a terminal of the same size.
vorka_check(wasm.screen COMMAND python3 tests/e2e/wasm_screen_test.py ${VORKA_WASM} $<TARGET_FILE:vorka>
  NEEDS python3=python3 node=nodejs tmux=tmux TIMEOUT 900 LABELS wasm terminal FIXTURES_REQUIRED release)

# ---------------------------------------------------------------- this build's program
vorka_check(emulators.npm
  COMMAND tests/e2e/npm_setup.sh tests/e2e/emulators ${CMAKE_BINARY_DIR}/emulators
  NEEDS node=nodejs npm=npm TIMEOUT 600 LABELS setup FIXTURES_SETUP emulators)
vorka_check(emulators
  COMMAND python3 tests/e2e/emulators_test.py $<TARGET_FILE:vorka> ${CMAKE_BINARY_DIR}/emulators/node_modules
  NEEDS python3=python3 emacs=emacs-nox node=nodejs strace=strace
  TIMEOUT 900 LABELS terminal FIXTURES_REQUIRED emulators)
vorka_check(doc-examples COMMAND python3 tests/e2e/doc_examples_test.py $<TARGET_FILE_DIR:vorka>
  NEEDS python3=python3 tmux=tmux TIMEOUT 900 LABELS terminal)
# The completions installed into prefixes as users install them, and from
# the release's package, asked of bash, zsh and fish from there.
vorka_check(completions COMMAND tests/e2e/completions_test.sh ${CMAKE_BINARY_DIR}
  NEEDS zsh=zsh fish=fish bash=bash TIMEOUT 300 LABELS completions quick)
vorka_check(completions.package COMMAND tests/e2e/completions_test.sh ${CMAKE_BINARY_DIR}
  ${VORKA_RELEASE}/dist/vorka_${VORKA_DEBIAN_VERSION}_amd64.deb
  NEEDS zsh=zsh fish=fish TIMEOUT 300 LABELS completions package slow FIXTURES_REQUIRED release)
vorka_check(output-folders COMMAND tests/package/output_folder_test.sh TIMEOUT 300 LABELS tools quick)
vorka_check(run-check COMMAND tests/run_check_test.sh TIMEOUT 120 LABELS tools quick)
# The tools' scripts: --help starts nothing; Ctrl+C ends a release or a
# package build, and all it started, at once.
vorka_check(tools.help COMMAND tests/package/tools_help_test.sh NEEDS strace=strace TIMEOUT 300 LABELS tools)
vorka_check(release.dirty COMMAND tests/package/release_dirty_test.sh NEEDS git=git TIMEOUT 300 LABELS release tools)
vorka_check(tools.interrupt COMMAND tests/package/interrupt_test.sh
  NEEDS setsid=util-linux ps=procps dpkg-buildpackage=dpkg-dev dh=debhelper
  TIMEOUT 900 LABELS tools slow)
vorka_check(install COMMAND tests/e2e/install_test.sh ${CMAKE_BINARY_DIR}
  TIMEOUT 300 LABELS package)

# ---------------------------------------------------------------- coverage
# The line and branch coverage of src/ by this tree's unit and platform
# cases and the terminal check, run again in a tree of their own (the
# coverage preset, build-coverage/), with every line that no test reaches
# and every file not compiled here under its reason from
# tests/coverage/unreached.txt: the report in the evidence and, after every
# run, in build-dev/coverage/.
vorka_check(coverage COMMAND python3 tests/coverage/coverage_test.py ${CMAKE_BINARY_DIR}/coverage
  NEEDS python3=python3 gcovr=gcovr gcov=gcc ninja=ninja-build tmux=tmux
  TIMEOUT 1800 LABELS coverage RESOURCE_LOCK build-coverage)

# ---------------------------------------------------------------- the web page
# The page around the WebAssembly build of the program (web/, assembled by
# tools/make-web.sh into build-dev/web) around VORKA_WASM, in headless
# Chromium; web.build requires the release, whose module it takes. Without
# the module web.build is a skip that removes an earlier page, and the
# checks of the page skip too. web.npm installs axe-core, which the page's
# checks run in it (tests/e2e/web/package-lock.json), into build-dev/web-npm.
set(VORKA_WEB_PAGE ${CMAKE_BINARY_DIR}/web)
set(VORKA_WEB_NPM ${CMAKE_BINARY_DIR}/web-npm/node_modules)
# Debian's python3, which has python3-selenium, whatever python3 comes first on PATH.
set(vorka_browser_needs chromium=chromium chromedriver=chromium-driver
  /usr/bin/python3=python3 /usr/lib/python3/dist-packages/selenium=python3-selenium)
vorka_check(web.npm COMMAND tests/e2e/npm_setup.sh tests/e2e/web ${CMAKE_BINARY_DIR}/web-npm
  NEEDS node=nodejs npm=npm TIMEOUT 600 LABELS setup web FIXTURES_SETUP web-npm)
vorka_check(web.build
  COMMAND sh -c "if [ ! -f \"$1\" ]; then [ ! -f \"$2/.vorka-output\" ] || rm -r \"$2\"; echo \"SKIP: no WebAssembly build of the program at $1\"; exit 125; fi; exec tools/make-web.sh \"$1\" \"$2\""
    make-web ${VORKA_WASM} ${VORKA_WEB_PAGE}
  TIMEOUT 600 LABELS web build FIXTURES_SETUP web FIXTURES_REQUIRED release)
vorka_check(web.page COMMAND /usr/bin/python3 tests/e2e/web_page_test.py ${VORKA_WEB_PAGE}
    ${VORKA_WEB_NPM} ${CMAKE_BINARY_DIR}/web-screenshots
  NEEDS ${vorka_browser_needs} TIMEOUT 600 LABELS web terminal FIXTURES_REQUIRED web web-npm)
# What a server sends for the page, compressed: at most 60 KB.
vorka_check(web.size COMMAND python3 tests/e2e/web_size_test.py ${VORKA_WEB_PAGE} 60
  NEEDS python3=python3 TIMEOUT 60 LABELS web FIXTURES_REQUIRED web)
# The same check of the page on a stand-in module that replays this tree's
# program, which needs no WebAssembly build.
vorka_check(web.standin COMMAND tests/e2e/web_standin_test.sh $<TARGET_FILE:vorka> ${VORKA_WEB_NPM}
  NEEDS clang=clang wasm-ld=lld /usr/lib/wasm32-wasi/libc.a=wasi-libc tmux=tmux ${vorka_browser_needs}
  TIMEOUT 600 LABELS web terminal FIXTURES_REQUIRED web-npm)

# ---------------------------------------------------------------- lint
vorka_check(lint.licence COMMAND reuse lint NEEDS reuse=reuse TIMEOUT 300 LABELS lint quick)
vorka_check(lint.file-modes COMMAND tests/lint/file_modes_test.sh NEEDS git=git python3=python3 TIMEOUT 120 LABELS lint quick)
vorka_check(lint.manpage COMMAND mandoc -T lint -W warning man/vorka.1
  NEEDS mandoc=mandoc TIMEOUT 60 LABELS lint quick)
vorka_check(lint.lintian-overrides COMMAND tests/lint/lintian_overrides_test.sh
  NEEDS lintian=lintian TIMEOUT 120 LABELS lint)
vorka_check(lint.docs COMMAND python3 tests/lint/docs_test.py
  NEEDS python3=python3 man=man-db mandoc=mandoc groff=groff-base TIMEOUT 300 LABELS lint)
# The power-of-ten table, the code page 437 glyphs and the icon, made again
# by their scripts and compared with the committed files.
vorka_check(lint.generated-files COMMAND python3 tests/lint/generated_files_test.py
  NEEDS python3=python3 TIMEOUT 300 LABELS lint quick)
vorka_check(lint.cppcheck COMMAND tests/lint/cppcheck_test.sh NEEDS cppcheck=cppcheck
  TIMEOUT 1200 LABELS lint quick)
vorka_check(lint.clang-tidy COMMAND tests/lint/clang_tidy_test.sh ${CMAKE_SOURCE_DIR}/build-clang
  NEEDS clang-tidy=clang-tidy TIMEOUT 2400 LABELS lint slow FIXTURES_REQUIRED clang)

# ---------------------------------------------------------------- the release's artifacts
vorka_check(release.artifacts COMMAND tests/package/release_artifacts_test.sh ${VORKA_RELEASE}/dist
  NEEDS readelf=binutils python3=python3 unzip=unzip TIMEOUT 300 LABELS release FIXTURES_REQUIRED release)
vorka_check(release.sizes COMMAND tests/package/sizes_test.sh ${VORKA_RELEASE}/dist ${VORKA_RELEASE}/builds
  NEEDS i686-w64-mingw32-nm=binutils-mingw-w64-i686 TIMEOUT 300 LABELS release FIXTURES_REQUIRED release)
vorka_check(release.reproducible COMMAND tests/package/release_reproducible_test.sh ${VORKA_RELEASE}/dist
  NEEDS faketime=faketime TIMEOUT 2400 LABELS release slow FIXTURES_REQUIRED release
  RESOURCE_LOCK release)
# The release's bill of materials, validated by the CycloneDX schemas of
# npm's @cyclonedx/cyclonedx-library (tests/package/sbom, its lock file)
# and read against SHA256SUMS and this machine's packages; and SHA256SUMS
# signed with a throwaway key and checked as a user checks it.
vorka_check(release.sbom COMMAND python3 tests/package/sbom_test.py ${VORKA_RELEASE}/dist
  NEEDS python3=python3 node=nodejs npm=npm dpkg-query=dpkg TIMEOUT 600 LABELS release
  FIXTURES_REQUIRED release)
vorka_check(release.signature COMMAND tests/package/release_signature_test.sh ${VORKA_RELEASE}/dist
  NEEDS gpg=gpg gpg-agent=gpg-agent gpgconf=gpgconf TIMEOUT 300 LABELS release
  FIXTURES_REQUIRED release)
vorka_check(package.windows-zips COMMAND tests/package/windows_zips_test.sh ${VORKA_RELEASE}/dist
  NEEDS python3=python3 i686-w64-mingw32-objdump=binutils-mingw-w64-i686
  TIMEOUT 300 LABELS package windows FIXTURES_REQUIRED release)
foreach(architecture IN ITEMS amd64 arm64)
  set(needs lintian=lintian tmux=tmux)
  if(architecture STREQUAL "arm64")
    list(APPEND needs qemu-aarch64-static=qemu-user-static)
  endif()
  vorka_check(package.${architecture}
    COMMAND tests/package/package_test.sh ${VORKA_RELEASE}/dist ${architecture}
    NEEDS ${needs} TIMEOUT 1200 LABELS package slow FIXTURES_REQUIRED release qemu)
endforeach()

# The source package holds the sources alone; an in-place package build
# gives the release's packages byte for byte; nocheck by option or profile.
vorka_check(package.source COMMAND tests/package/source_package_test.sh
  NEEDS dpkg-source=dpkg-dev lintian=lintian TIMEOUT 900 LABELS package)
vorka_check(package.same-bytes COMMAND tests/package/deb_same_bytes_test.sh ${VORKA_RELEASE}/dist
  NEEDS dpkg-buildpackage=dpkg-dev dh=debhelper TIMEOUT 2400 LABELS package slow
  FIXTURES_REQUIRED release)
vorka_check(package.build-deb-options COMMAND tests/package/build_deb_options_test.sh
  NEEDS dpkg-parsechangelog=dpkg-dev TIMEOUT 300 LABELS package tools)
vorka_check(package.maintainer COMMAND tests/package/deb_maintainer_test.sh
  NEEDS dpkg-buildpackage=dpkg-dev dh=debhelper TIMEOUT 1200 LABELS package slow)
# noopt compiles everything at -O0, without link-time optimisation; otherwise
# everything at -Os, with it.
vorka_check(package.noopt COMMAND tests/package/deb_optimisation_test.sh
  NEEDS dpkg-buildflags=dpkg-dev ninja=ninja-build TIMEOUT 600 LABELS package)
# The release's source package as a sponsor gets it, and the package's
# autopkgtests on the release's package, in an overlay over this system.
vorka_check(release.source-package COMMAND tests/package/release_source_test.sh ${VORKA_RELEASE}/dist
  NEEDS dpkg-source=dpkg-dev lintian=lintian git=git TIMEOUT 900 LABELS release package
  FIXTURES_REQUIRED release)
vorka_check(package.autopkgtest COMMAND tests/package/autopkgtest_test.sh ${VORKA_RELEASE}/dist
  NEEDS autopkgtest=autopkgtest unshare=util-linux TIMEOUT 1800 LABELS package slow
  FIXTURES_REQUIRED release)

# The standalone Linux programs of the release, static on musl: the
# release's files (processor, static, stripped, size, exit statuses,
# notices, checksums), nothing of the C++ runtime in their link maps, and
# the end-to-end tests on the programs themselves, the aarch64 one through
# qemu; the x86-64 one under limits on its address space.
vorka_check(release.standalone COMMAND tests/package/linux_release_test.sh ${VORKA_RELEASE}/dist
  NEEDS readelf=binutils qemu-aarch64-static=qemu-user-static
  TIMEOUT 300 LABELS release standalone FIXTURES_REQUIRED release qemu)
vorka_check(standalone.no-cxx-runtime.self-test COMMAND tests/package/no_cxx_runtime_test.sh --self-test
  NEEDS g++=g++ musl-gcc=musl-tools TIMEOUT 300 LABELS standalone tools)
foreach(cpu IN ITEMS x86_64 aarch64)
  set(program ${VORKA_RELEASE}/dist/vorka-${PROJECT_VERSION}-Linux-${cpu})
  set(runner)
  set(needs python3=python3 tmux=tmux)
  if(cpu STREQUAL "aarch64")
    set(runner "qemu-aarch64-static ")
    list(APPEND needs qemu-aarch64-static=qemu-user-static)
  endif()
  # A folder with the program as `vorka`, as the documentation examples
  # call it.
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/standalone-${cpu}/vorka
    CONTENT "#!/bin/sh\nexec ${runner}'${program}' \"$@\"\n"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  vorka_check(standalone.${cpu}.no-cxx-runtime
    COMMAND tests/package/no_cxx_runtime_test.sh ${VORKA_RELEASE}/builds/linux-musl-${cpu}/vorka.map
    TIMEOUT 60 LABELS standalone release FIXTURES_REQUIRED release)
  vorka_check(standalone.${cpu}.terminal
    COMMAND python3 tests/e2e/terminal_test.py ${CMAKE_BINARY_DIR}/standalone-${cpu}/vorka
    NEEDS ${needs} TIMEOUT 900 LABELS standalone terminal slow FIXTURES_REQUIRED release qemu)
  vorka_check(standalone.${cpu}.doc-examples
    COMMAND python3 tests/e2e/doc_examples_test.py ${CMAKE_BINARY_DIR}/standalone-${cpu}
    NEEDS ${needs} TIMEOUT 900 LABELS standalone terminal slow FIXTURES_REQUIRED release qemu)
endforeach()
vorka_check(standalone.x86_64.emulators
  COMMAND python3 tests/e2e/emulators_test.py ${VORKA_RELEASE}/dist/vorka-${PROJECT_VERSION}-Linux-x86_64
    ${CMAKE_BINARY_DIR}/emulators/node_modules
  NEEDS python3=python3 emacs=emacs-nox node=nodejs strace=strace
  TIMEOUT 900 LABELS standalone terminal slow FIXTURES_REQUIRED release emulators)
vorka_check(standalone.x86_64.memory-limits
  COMMAND python3 tests/e2e/memory_limits_test.py ${VORKA_RELEASE}/dist/vorka-${PROJECT_VERSION}-Linux-x86_64
  NEEDS python3=python3 TIMEOUT 300 LABELS standalone slow FIXTURES_REQUIRED release)
# The system calls of a run, without a terminal and in a tmux pane: the
# standalone program (musl), this tree's (static glibc) and the package's
# (dynamic glibc), each only a few more than a program of the same linking
# that returns 0.
vorka_check(release.syscalls
  COMMAND python3 tests/e2e/syscalls_test.py
    --musl ${VORKA_RELEASE}/dist/vorka-${PROJECT_VERSION}-Linux-x86_64
    --musl-toolchain ${CMAKE_SOURCE_DIR}/cmake/toolchain-linux-musl-x86_64.cmake
    --static $<TARGET_FILE:vorka> --deb ${VORKA_RELEASE}/dist/vorka_${VORKA_DEBIAN_VERSION}_amd64.deb
    --cxx ${CMAKE_CXX_COMPILER}
  NEEDS python3=python3 strace=strace tmux=tmux readelf=binutils dpkg-deb=dpkg
        dpkg-buildflags=dpkg-dev cmake=cmake ninja=ninja-build
        /usr/lib/x86_64-linux-musl/rcrt1.o=musl-dev
  TIMEOUT 600 LABELS standalone release package FIXTURES_REQUIRED release)
# The hardening of the Linux programs the project links itself: the
# standalone programs of the release and README's build line (PIE, NX,
# canaries in Vorka's own code, signed returns on arm64, RELRO where glibc
# applies it), the canaries in the Windows programs' objects, and that the
# checker fails programs without them. The Debian packages' programs:
# package.amd64 and package.arm64; the Windows programs' header flags:
# package.windows-zips; the seeding of their canaries: stack_guard.seeded
# in the Windows trees' tests (windows.x86_64, windows.i686).
set(vorka_hardening_programs)
foreach(cpu IN ITEMS x86_64 aarch64)
  list(APPEND vorka_hardening_programs --program ${VORKA_RELEASE}/dist/vorka-${PROJECT_VERSION}-Linux-${cpu}
    ${VORKA_RELEASE}/builds/linux-musl-${cpu}/vorka.map ${cpu} musl)
endforeach()
vorka_check(release.hardening
  COMMAND python3 tests/package/hardening_test.py ${vorka_hardening_programs} --readme-build
    --windows-build ${VORKA_RELEASE}/builds/windows-i686 i686
    --windows-build ${VORKA_RELEASE}/builds/windows-x86_64 x86_64
  NEEDS python3=python3 readelf=binutils objdump=binutils gcc=gcc cmake=cmake ninja=ninja-build
        aarch64-linux-gnu-objdump=binutils-aarch64-linux-gnu
        i686-w64-mingw32-nm=binutils-mingw-w64-i686 x86_64-w64-mingw32-nm=binutils-mingw-w64-x86-64
  TIMEOUT 900 LABELS release standalone FIXTURES_REQUIRED release)
# Its page faults, no more than a static musl program's that writes the
# same bytes, linked the same way (cmake/linux-musl.cmake lays the program
# out for that).
vorka_check(standalone.page-faults
  COMMAND python3 tests/e2e/page_faults_test.py ${VORKA_RELEASE}/dist/vorka-${PROJECT_VERSION}-Linux-x86_64
    ${CMAKE_SOURCE_DIR}/cmake/toolchain-linux-musl-x86_64.cmake
  NEEDS python3=python3 cc=gcc readelf=binutils cmake=cmake ninja=ninja-build
        /usr/lib/x86_64-linux-musl/rcrt1.o=musl-dev
  TIMEOUT 600 LABELS standalone release FIXTURES_REQUIRED release)

# The Windows programs under Wine: the release's own build trees, which
# carry the tests beside the VORKA.exe that ships (release.sh --with-tests),
# each in a Wine prefix of its own in this tree (tests/windows/wine_run.sh
# makes it), so that the 64-bit and the 32-bit side run side by side; one
# run at a time in each prefix, which serves one wineserver. The 64-bit
# tree's ctest runs every unit case and every console driver case under
# wine64, the unit cases from one run of their program, each driver case a
# run of its own in a tmux terminal. The 32-bit side
# (tests/windows/i686_test.sh): the release's 32-bit program under Wine's
# 32-bit loader, which qemu-i386 emulates, with the driver's cases that only
# it can show, the i686 tree's unit cases, each a test, from one run of
# their program, and the release's 64-bit program.
set(VORKA_WINE_PREFIXES ${CMAKE_BINARY_DIR}/wine)
vorka_tree_tests(windows.x86_64 mingw-x86_64 DIR ${VORKA_RELEASE}/builds/windows-x86_64 ARGS -j2
  TIMEOUT 1800 LABELS windows slow NEEDS /usr/lib/wine/wine64=wine64 tmux=tmux FIXTURES release
  ENVIRONMENT VORKA_WINE_PREFIX=${VORKA_WINE_PREFIXES}/x86_64)
set_tests_properties(windows.x86_64 PROPERTIES RESOURCE_LOCK wine-prefix-x86_64)
vorka_check(windows.i686 COMMAND tests/windows/i686_test.sh ${VORKA_WINE_PREFIXES}/i686
  ${VORKA_RELEASE}/builds/windows-i686 ${VORKA_RELEASE}/builds/windows-x86_64 ${VORKA_RELEASE}/dist
  NEEDS /usr/lib/wine/wine64=wine64 /usr/lib/wine/wine=wine32:i386 tmux=tmux
  TIMEOUT 3600 LABELS windows slow FIXTURES_REQUIRED release qemu
  RESOURCE_LOCK wine-prefix-i686)
