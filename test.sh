#!/usr/bin/env bash
# Installs what is missing, builds everything with tests and runs every test
# headless with warnings as errors (VORMALINE_WERROR): the Release build (unit,
# widget, benchmark smoke and end-to-end tests), the end-to-end tests again on
# a build of the program without the web panel, then the core libraries and
# the toolkit-free window logic again, without Qt, under address and UB
# sanitizers, then the Windows program and the command line cross-built,
# packed into their zip and tested under Wine.
set -euo pipefail
cd "$(dirname "$0")"

scripts/deps.sh test
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DVORMALINE_WERROR=ON >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs" --timeout 600)

# The program as packagers may build it without the web panel, and so without
# Qt WebEngine at all: the end-to-end tests of what it installs. Only main()
# differs from the build above, so the window's tests are not built again.
cmake -S . -B build-nowebpanel -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DVORMALINE_WERROR=ON \
  -DVORMALINE_WEB_PANEL=OFF -DVORMALINE_BENCHMARKS=OFF >/dev/null
cmake --build build-nowebpanel -j"$jobs" --target vormaline vormaline-sheet sheetpng
(cd build-nowebpanel && ctest --output-on-failure -j"$jobs" --timeout 600 -L e2e)

# Sanitizer build of the platform-free code; clang when present, so that the
# fuzz targets are built and their corpus replayed too.
san_cxx=$(command -v clang++ || command -v g++)
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON \
  -DVORMALINE_CORE_ONLY=ON -DVORMALINE_SANITIZE=ON -DVORMALINE_WERROR=ON -DCMAKE_CXX_COMPILER="$san_cxx" >/dev/null
cmake --build build-asan -j"$jobs"
# The comparisons of the converter with the C library's on every character ran
# in the Release build on the same source; here the converter's own cases and
# broken input are enough to find a memory fault.
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  GTEST_FILTER='-Gb18030AgainstCLibrary.Every*' ctest --output-on-failure -j"$jobs" --timeout 600)

# The Windows programs (the window and vormaline-sheet.exe): cross-built with
# MinGW-w64, packed into their zip, and run under Wine: the tests in a Wine
# prefix of the build's own that the first test creates (the command line's
# console test runs Wine under script(1)), the unpacked zip end to end in new
# prefixes of its own. The options are given in full, so that a build folder
# configured otherwise before is set right.
cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_TESTING=ON -DVORMALINE_CORE_ONLY=OFF -DVORMALINE_BENCHMARKS=OFF -DVORMALINE_WERROR=ON >/dev/null
cmake --build build-windows -j"$jobs" --target all package
(cd build-windows && ctest --output-on-failure -j"$jobs" --timeout 600)
