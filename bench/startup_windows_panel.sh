#!/usr/bin/env bash
# What the web panel costs the Windows program's start, under Wine: the
# program (vormaline.exe) beside the same program built without the panel
# (-DVORMALINE_WEB_PANEL=OFF), measured alternately in the same run, each
# through bench/qt/startup_probe.cpp: time from exec to the window being
# mapped on the X server, and the memory of the process at that moment and at
# its peak within SETTLE_MS after (the control is created after the first
# frame, so it shows in the peak, not in the start). Wine's browser engine is
# off (mshtml), as in the tests. Both programs run from copies in a temporary
# folder, in a Wine prefix of the script's own whose server is kept running;
# the shop page opened at every start goes to /bin/true.
#
# Usage: bench/startup_windows_panel.sh [RUNS]     (default 10)
#        builds build-windows (with the panel) and build-windows-nopanel
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-10}
settle=${SETTLE_MS:-1500}
for variant in build-windows:ON build-windows-nopanel:OFF; do
  dir=${variant%%:*}
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
      -DVORMALINE_WEB_PANEL="${variant##*:}" >/dev/null
  fi
  cmake --build "$dir" -j2 --target vormaline >/dev/null
done

work=$(mktemp -d)
xvfb_pid=
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
cleanup() {
  wineserver -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

g++ -O2 -std=c++20 bench/qt/startup_probe.cpp -lX11 -o "$work/startup_probe"
DISPLAY='' wine wineboot --init >/dev/null 2>&1
DISPLAY='' wine reg add 'HKCU\Software\Wine\WineBrowser' /v Browsers /d /bin/true /f >/dev/null 2>&1
wineserver --wait
mkdir "$work/panel" "$work/nopanel"
cp build-windows/win32/vormaline.exe "$work/panel/"
cp build-windows-nopanel/win32/vormaline.exe "$work/nopanel/"

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
wineserver -p

measure() {
  if ! "$work/startup_probe" "$settle" wine "$1" 2>>"$work/stderr.log"; then
    tail -n 20 "$work/stderr.log" >&2
    exit 1
  fi
}

# One unmeasured start of each: it seeds the settings file and warms the caches.
measure "$work/panel/vormaline.exe" >/dev/null
measure "$work/nopanel/vormaline.exe" >/dev/null
for _ in $(seq "$runs"); do
  measure "$work/panel/vormaline.exe" >>"$work/panel.txt"
  measure "$work/nopanel/vormaline.exe" >>"$work/nopanel.txt"
done

median() {
  sed -n "s/.*$2=\([0-9.]*\).*/\1/p" "$1" | sort -n |
    awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
least() { sed -n "s/.*$2=\([0-9.]*\).*/\1/p" "$1" | sort -n | head -n 1; }
ratio() { awk -v p="$1" -v b="$2" 'BEGIN { printf "%.2f", p / b }'; }

echo "runs: $runs each"
printf '%-22s %12s %12s %8s\n' "" "with panel" "without" ratio
for statistic in median least; do
  for field in shown_ms shown_rss_kb peak_rss_kb; do
    p=$($statistic "$work/panel.txt" "$field")
    b=$($statistic "$work/nopanel.txt" "$field")
    printf '%-22s %12s %12s %8s\n' "$statistic $field" "$p" "$b" "$(ratio "$p" "$b")"
  done
done
