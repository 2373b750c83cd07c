#!/usr/bin/env bash
# What the web panel costs the Windows program's start, under Wine: the
# program as the zip ships it beside the same program built without the panel
# (-DVORMALINE_WEB_PANEL=OFF), timed alternately in the same run by
# bench/startup_windows.sh (its OTHERS). The control is made after the first
# frame, so it shows in the peak memory, not in the start.
#
# Usage: bench/startup_windows_panel.sh [RUNS] [BUILD_DIR]   (defaults: 10, build-windows)
#        builds BUILD_DIR (with the panel) and build-windows-nopanel
set -euo pipefail
cd "$(dirname "$0")/.."

if [ ! -f build-windows-nopanel/CMakeCache.txt ]; then
  cmake -S . -B build-windows-nopanel -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DVORMALINE_WEB_PANEL=OFF >/dev/null
fi
cmake --build build-windows-nopanel -j2 --target vormaline >/dev/null
SETTLE_MS=${SETTLE_MS:-1500} OTHERS="$PWD/build-windows-nopanel/win32/vormaline.exe" \
  exec bench/startup_windows.sh "${1:-10}" "${2:-build-windows}"
