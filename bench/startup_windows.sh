#!/usr/bin/env bash
# The Windows program under Wine, beside baselines measured in the same run:
#
# - Start: from exec to its window being mapped on the X server, for the
#   program as the zip ships it (vormaline.exe), a window of the same layout
#   showing the same texts in plain controls (bench/win32/startup_layout.cpp)
#   and a bare window of the same size (bench/win32/startup_bare.cpp); and the
#   memory of the process at that moment. All three run RUNS times,
#   alternating, each through bench/qt/startup_probe.cpp (built here with the
#   host's compiler), which watches the X server for the first top-level
#   window being mapped and then reads /proc of the started process and its
#   descendants: VmRSS, which is what Windows calls the working set (Wine's
#   GetProcessMemoryInfo reports the same figure), and the proportional set
#   size, which shares the pages of Wine's own DLLs out among the processes
#   using them. Wine's server and desktop process are not the program's
#   descendants and count for none of the three. The programs run in a
#   Wine prefix of the script's own whose server is kept running throughout
#   (as Windows is), after one unmeasured start of each; the shop page the
#   program hands to the desktop at every start goes to /bin/true.
# - Compose and copy of two rosters of 10,000 members in the program's window
#   beside setting the finished sheet into the output box directly and putting
#   it on the clipboard (bench/win32/bench_compose.cpp).
#
# - With OTHERS (paths of other builds of vormaline.exe, an earlier one or
#   one without the web panel, say, separated by spaces), each is timed in
#   the same run too, from a folder of its own, alternating with the rest;
#   also the peak memory within SETTLE_MS after the window appeared (the web
#   panel is made after the first frame, so it shows there, not at the start).
#
# Usage: bench/startup_windows.sh [RUNS] [BUILD_DIR]     (defaults: 10, build-windows)
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-10}
build=${2:-build-windows}
settle=${SETTLE_MS:-1000}

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" -j2 --target package startup_layout startup_bare bench_compose >/dev/null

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
zip=$(realpath "$(ls "$build"/vormaline-*-win64.zip | head -n 1)")
(cd "$work" && cmake -E tar xf "$zip")
program=$(ls "$work"/vormaline-*/vormaline.exe)
cp "$build/bench/win32/startup_layout.exe" "$build/bench/win32/startup_bare.exe" \
  "$build/bench/win32/bench_compose.exe" "$work/"
others=()
for other in ${OTHERS:-}; do
  mkdir "$work/other${#others[@]}"
  cp "$other" "$work/other${#others[@]}/vormaline.exe"
  others+=("$other")
done

. bench/support/display.sh
start_display
wineserver -p

measure() {
  if ! "$work/startup_probe" "$settle" wine "$1" 2>>"$work/stderr.log"; then
    tail -n 20 "$work/stderr.log" >&2
    exit 1
  fi
}

# One unmeasured start of each: the first start seeds the settings file and
# fills Wine's font cache, and all warm the disk cache.
measure "$program" >/dev/null
measure "$work/startup_layout.exe" >/dev/null
measure "$work/startup_bare.exe" >/dev/null
for i in "${!others[@]}"; do measure "$work/other$i/vormaline.exe" >/dev/null; done
for _ in $(seq "$runs"); do
  measure "$program" >>"$work/program.txt"
  measure "$work/startup_layout.exe" >>"$work/layout.txt"
  measure "$work/startup_bare.exe" >>"$work/bare.txt"
  for i in "${!others[@]}"; do measure "$work/other$i/vormaline.exe" >>"$work/other$i.txt"; done
done

# median FILE FIELD
median() {
  sed -n "s/.*$2=\([0-9.]*\).*/\1/p" "$1" | sort -n |
    awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
# least FILE FIELD: on a shared machine, the start least disturbed by others.
least() { sed -n "s/.*$2=\([0-9.]*\).*/\1/p" "$1" | sort -n | head -n 1; }
ratio() { awk -v p="$1" -v b="$2" 'BEGIN { printf "%.2f", p / b }'; }

echo "runs: $runs each; memory of the started process when its window appeared"
printf '%-24s %10s %10s %10s %14s %12s\n' "" program layout bare program/layout program/bare
for statistic in median least; do
  for field in shown_ms shown_rss_kb shown_pss_kb; do
    p=$($statistic "$work/program.txt" "$field")
    l=$($statistic "$work/layout.txt" "$field")
    b=$($statistic "$work/bare.txt" "$field")
    printf '%-24s %10s %10s %10s %14s %12s\n' "$statistic $field" "$p" "$l" "$b" "$(ratio "$p" "$l")" \
      "$(ratio "$p" "$b")"
  done
done
if [ ${#others[@]} -gt 0 ]; then
  echo
  printf '%-40s %10s %12s %12s %14s\n' "median, the same run" shown_ms shown_rss_kb peak_rss_kb "shown/layout"
  l=$(median "$work/layout.txt" shown_ms)
  for row in program "${!others[@]}"; do
    if [ "$row" = program ]; then file=$work/program.txt name="vormaline.exe (from the zip)"; else
      file=$work/other$row.txt name=${others[$row]}; fi
    p=$(median "$file" shown_ms)
    printf '%-40s %10s %12s %12s %14s\n' "$name" "$p" "$(median "$file" shown_rss_kb)" \
      "$(median "$file" peak_rss_kb)" "$(ratio "$p" "$l")"
  done
fi
echo
echo "compose and copy, two rosters of 10,000 members, beside the sheet set and put directly:"
wine "$work/bench_compose.exe" "$runs" | cat
