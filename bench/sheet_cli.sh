#!/usr/bin/env bash
# vormaline-sheet --gbk on two rosters of MEMBERS names each, beside its
# practical limit: cat of the finished sheet (the same bytes) through the same
# pipe. Both are timed as whole pipelines, `... | cat >/dev/null`, alternating,
# RUNS times; the medians and their ratio are printed, once for UTF-8 roster
# files (converted to GBK by the tool) and once for GBK ones. The sheet as
# UTF-8 (without --gbk, GBK rosters) is timed too, beside the same limit.
#
# With OTHER_TOOL, another build of vormaline-sheet (an earlier one, say) is
# timed in the same run on both kinds of rosters, and checked to give the same
# bytes.
#
# Usage: bench/sheet_cli.sh [RUNS] [MEMBERS] [BUILD_DIR] [OTHER_TOOL]
#        (defaults: 31, 100000, build, none)
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-31}
members=${2:-100000}
build=${3:-build}
other=${4:-}

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" -j2 --target vormaline-sheet make_roster >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tool=$build/tools/vormaline-sheet
settings=tests/data/seeded_settings.ini

"$build/bench/tools/make_roster" "$members" 1 >"$work/first.gbk"
"$build/bench/tools/make_roster" "$members" 2 >"$work/second.gbk"
iconv -f GB18030 -t UTF-8 "$work/first.gbk" >"$work/first.utf8"
iconv -f GB18030 -t UTF-8 "$work/second.gbk" >"$work/second.utf8"
compose() { # roster encoding [tool]
  "${2:-$tool}" --gbk --settings "$settings" --time "2024-03-05 08:07" \
    --first "$work/first.$1" --second "$work/second.$1"
}
compose gbk >"$work/sheet"
compose utf8 | cmp -s - "$work/sheet" || { echo "UTF-8 and GBK rosters give different sheets" >&2; exit 1; }
if [ -n "$other" ]; then
  compose gbk "$other" | cmp -s - "$work/sheet" || { echo "$other gives a different sheet" >&2; exit 1; }
  compose utf8 "$other" | cmp -s - "$work/sheet" || { echo "$other gives a different sheet" >&2; exit 1; }
fi

# Milliseconds of one run of the pipeline given as arguments.
elapsed() {
  local start=$EPOCHREALTIME
  "$@"
  local end=$EPOCHREALTIME
  echo "$(((${end/./} - ${start/./}))) / 1000" | bc -l
}
median() { sort -g | awk '{ v[NR] = $1 } END { printf "%.2f", v[int((NR + 1) / 2)] }'; }

# Each pipeline's first command is a plain command, as cat is in the limit: a
# shell function there would run in a subshell of its own, one fork more.
common=(--gbk --settings "$settings" --time "2024-03-05 08:07")
gbk_args=("${common[@]}" --first "$work/first.gbk" --second "$work/second.gbk")
utf8_args=("${common[@]}" --first "$work/first.utf8" --second "$work/second.utf8")
tool_gbk() { "$tool" "${gbk_args[@]}" | cat >/dev/null; }
tool_utf8() { "$tool" "${utf8_args[@]}" | cat >/dev/null; }
utf8_out_args=(--settings "$settings" --time "2024-03-05 08:07" --first "$work/first.gbk" --second "$work/second.gbk")
tool_out() { "$tool" "${utf8_out_args[@]}" | cat >/dev/null; }
other_out() { "$other" "${utf8_out_args[@]}" | cat >/dev/null; }
other_gbk() { "$other" "${gbk_args[@]}" | cat >/dev/null; }
other_utf8() { "$other" "${utf8_args[@]}" | cat >/dev/null; }
limit() { cat "$work/sheet" | cat >/dev/null; }

: >"$work/t.gbk"; : >"$work/t.utf8"; : >"$work/t.cat"; : >"$work/t.other"; : >"$work/t.other8"
: >"$work/t.out"; : >"$work/t.otherout"
for _ in $(seq "$runs"); do
  elapsed tool_gbk >>"$work/t.gbk"
  if [ -n "$other" ]; then elapsed other_gbk >>"$work/t.other"; fi
  elapsed limit >>"$work/t.cat"
  elapsed tool_utf8 >>"$work/t.utf8"
  if [ -n "$other" ]; then elapsed other_utf8 >>"$work/t.other8"; fi
  elapsed tool_out >>"$work/t.out"
  if [ -n "$other" ]; then elapsed other_out >>"$work/t.otherout"; fi
done

gbk=$(median <"$work/t.gbk")
utf8=$(median <"$work/t.utf8")
cat_ms=$(median <"$work/t.cat")
printf 'sheet: %d pairing lines, %d bytes; medians of %d runs\n' "$members" "$(stat -c %s "$work/sheet")" "$runs"
printf '  cat of the sheet (limit)        %8.2f ms\n' "$cat_ms"
printf '  vormaline-sheet, GBK rosters    %8.2f ms  (%.2f x limit)\n' "$gbk" "$(echo "$gbk / $cat_ms" | bc -l)"
printf '  vormaline-sheet, UTF-8 rosters  %8.2f ms  (%.2f x limit)\n' "$utf8" "$(echo "$utf8 / $cat_ms" | bc -l)"
out_ms=$(median <"$work/t.out")
printf '  vormaline-sheet, UTF-8 output   %8.2f ms  (%.2f x limit)\n' "$out_ms" "$(echo "$out_ms / $cat_ms" | bc -l)"
if [ -n "$other" ]; then
  other_ms=$(median <"$work/t.other")
  printf '  %s, GBK rosters  %8.2f ms  (%.2f x limit)\n' "$other" "$other_ms" "$(echo "$other_ms / $cat_ms" | bc -l)"
  other8_ms=$(median <"$work/t.other8")
  printf '  %s, UTF-8 rosters  %8.2f ms  (%.2f x limit)\n' "$other" "$other8_ms" "$(echo "$other8_ms / $cat_ms" | bc -l)"
  otherout_ms=$(median <"$work/t.otherout")
  printf '  %s, UTF-8 output  %8.2f ms  (%.2f x limit)\n' "$other" "$otherout_ms" "$(echo "$otherout_ms / $cat_ms" | bc -l)"
fi
