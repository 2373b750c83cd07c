#!/usr/bin/env bash
# Start-up time and memory of the program beside two baselines measured in the
# same run: its practical limit, a window of the same size holding one web view
# (bench/qt/startup_limit.cpp), and the floor, a bare Qt Widgets window of the
# same size without any web engine (bench/qt/startup_bare.cpp). For reading
# the figures, a fourth program shows the window's texts with plain Qt
# controls and nothing else of the program (bench/qt/startup_text.cpp): what
# the first Chinese text costs any window.
#
# Usage: bench/startup.sh [RUNS] [BUILD_DIR]     (defaults: 10, build)
#        BEFORE=path/to/older/vormaline bench/startup.sh ...
#
# With BEFORE set, another build of the program (say, of the previous commit)
# is measured in the same alternation, from a folder laid out like the
# program's, so that a change is compared under the same load of the machine.
#
# Builds what it needs, starts a private Xvfb, then runs the four programs RUNS
# times, alternating, each through startup_probe: time from process start to
# the window being mapped, the memory of the whole process tree at that moment
# (shown_*: a start only grows until then), and the peak within SETTLE_MS
# (default 3000) after it (peak_*). Prints the
# medians and the program/limit and program/bare ratios. The program runs from
# a copy in a temporary folder laid out as installed (bin/vormaline beside
# lib/vormaline/vormaline-webpanel.so), so its settings file is written there
# and not beside the real build. The shop page it opens at every start goes to
# `true` as the browser: the start pays for launching a handler, as on a
# desktop, without a browser window.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-10}
build=${2:-build}
settle=${SETTLE_MS:-3000}

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
# Today's program has its web panel module; a build without it (or an older
# one) is measured all the same.
targets="vormaline startup_probe startup_limit startup_bare startup_text"
if grep -q '^VORMALINE_WEB_PANEL:BOOL=ON' "$build/CMakeCache.txt"; then targets="$targets webpanel"; fi
cmake --build "$build" -j2 --target $targets >/dev/null

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

. bench/support/display.sh
start_display
unset QT_QPA_PLATFORM
export BROWSER=true

mkdir -p "$work/bin" "$work/lib/vormaline"
cp "$build/qt/vormaline" "$work/bin/vormaline"
if [ -f "$build/lib/vormaline/vormaline-webpanel.so" ]; then
  cp "$build/lib/vormaline/vormaline-webpanel.so" "$work/lib/vormaline/"
fi
before=${BEFORE:-}
if [ -n "$before" ]; then
  mkdir -p "$work/before/bin" "$work/before/lib"
  cp "$before" "$work/before/bin/vormaline"
  cp -r "$work/lib/vormaline" "$work/before/lib/"
fi
probe="$build/bench/qt/startup_probe"
limit="$build/bench/qt/startup_limit"
bare="$build/bench/qt/startup_bare"
text="$build/bench/qt/startup_text"

# measure COMMAND: one probed start, its line to stdout, the programs' own
# chatter to a log that is shown only when something fails.
measure() {
  if ! "$probe" "$settle" "$@" 2>>"$work/stderr.log"; then
    tail -n 20 "$work/stderr.log" >&2
    exit 1
  fi
}

# One unmeasured start of each: the first start seeds the settings file, and
# all warm the disk cache.
measure "$work/bin/vormaline" >/dev/null
measure "$limit" >/dev/null
measure "$bare" >/dev/null
measure "$text" >/dev/null
if [ -n "$before" ]; then measure "$work/before/bin/vormaline" >/dev/null; fi

for i in $(seq "$runs"); do
  measure "$work/bin/vormaline" >>"$work/program.txt"
  measure "$limit" >>"$work/limit.txt"
  measure "$bare" >>"$work/bare.txt"
  measure "$text" >>"$work/text.txt"
  if [ -n "$before" ]; then measure "$work/before/bin/vormaline" >>"$work/before.txt"; fi
done

# median FILE FIELD
median() {
  sed -n "s/.*$2=\([0-9.]*\).*/\1/p" "$1" | sort -n |
    awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo "runs: $runs each, memory sampled until ${settle} ms after the window appeared"
ratio() { awk -v p="$1" -v b="$2" 'BEGIN { printf "%.2f", p / b }'; }
printf '%-30s %10s %10s %10s %12s %12s\n' "" program limit bare program/limit program/bare
for field in shown_ms shown_pss_kb shown_rss_kb peak_pss_kb peak_rss_kb; do
  p=$(median "$work/program.txt" "$field")
  l=$(median "$work/limit.txt" "$field")
  b=$(median "$work/bare.txt" "$field")
  printf '%-30s %10s %10s %10s %12s %12s\n' "median $field" "$p" "$l" "$b" "$(ratio "$p" "$l")" "$(ratio "$p" "$b")"
done
printf '\n%-30s %10s %10s %12s\n' "" text program program/text
for field in shown_ms shown_pss_kb shown_rss_kb; do
  t=$(median "$work/text.txt" "$field")
  p=$(median "$work/program.txt" "$field")
  printf '%-30s %10s %10s %12s\n' "median $field" "$t" "$p" "$(ratio "$p" "$t")"
done
if [ -n "$before" ]; then
  printf '\n%-30s %10s %10s %12s\n' "" before program before/bare
  for field in shown_ms shown_pss_kb shown_rss_kb; do
    o=$(median "$work/before.txt" "$field")
    p=$(median "$work/program.txt" "$field")
    b=$(median "$work/bare.txt" "$field")
    printf '%-30s %10s %10s %12s\n' "median $field" "$o" "$p" "$(ratio "$o" "$b")"
  done
fi
