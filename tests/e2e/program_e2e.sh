#!/usr/bin/env bash
# Installs the built program into a temporary prefix, runs it from a fresh
# directory under a private X server, composes and copies the sheet of the
# seeded rosters, types a name into the first roster, closes with Esc and
# checks the exit code and the saved settings file. On the way, the output
# box's menu puts the sheet on the clipboard as a picture. Every step waits
# for what it needs to see, with a bound; none sleeps for a fixed time.
# Usage: program_e2e.sh <build directory> <golden fixtures directory (tests/data)>
set -euo pipefail
export LC_ALL=C

build=${1:?build directory}
data=${2:?fixtures directory}
work=$(mktemp -d)
# shellcheck source=tests/e2e/e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"
trap cleanup EXIT
log=$work/program.log

# --- install and place the program in a directory of its own ---
timeout 120 cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" ||
  fail "cmake --install failed: $(tail -n 5 "$work/install.log")"
mkdir "$work/run"
cp "$work/prefix/bin/vormaline" "$work/run/vormaline"
# The web panel module, when the build has one, at its place beside the
# program: ../lib/vormaline/.
module=$work/prefix/lib/vormaline/vormaline-webpanel.so
if [[ -e $module ]]; then
  mkdir -p "$work/lib"
  cp -r "$work/prefix/lib/vormaline" "$work/lib/vormaline"
fi
# The program itself never links the web engine: it comes with the module.
readelf -d "$work/run/vormaline" | grep -q 'libQt6WebEngine' &&
  fail "the program links Qt WebEngine"
settings=$work/run/$(printf '\xE9\x85\x8D\xE7\xBD\xAE\xE6\x96\x87\xE4\xBB\xB6.ini')  # 配置文件.ini

start_xvfb
export QTWEBENGINE_DISABLE_SANDBOX=1

# --- start, in a fresh directory ---
# The minute before the start: the program's is this one or, when one turns
# meanwhile, the one of the check.
started_at=$(now_stamp)
(cd "$work/run" && exec ./vormaline) >"$log" 2>&1 &
program_pid=$!
find_window

# --- the web panel arrives after the window, in the same window ---
if [[ -e $module ]]; then
  panel_loaded() { grep -q 'vormaline-webpanel\.so' "/proc/$program_pid/maps"; }
  wait_for 60 panel_loaded || fail "the web panel module was not loaded"
  # No page of the engine runs unsandboxed against the network.
  wait_for 10 grep -q 'without its sandbox' "$log" ||
    fail "no word that the panel stays offline without the sandbox"
  [[ $(xdotool search --onlyvisible --name '^Yarrox-' | head -n 1) == "$window" ]] ||
    fail "the window was replaced when the web panel arrived"
else
  [[ ! -e $work/prefix/lib/vormaline ]] || fail "a build without the web panel installs its folder"
fi

click_compose
if ! wait_for 20 copy_gives_seeded_sheet "$data/seeded_sheet.txt" "$started_at"; then
  diff "$work/expected" "$work/clipboard" >&2 || true
  fail "the clipboard does not hold the expected sheet"
fi

# --- the output box's menu entry 复制为图片(&I) puts the sheet on the clipboard as
# a PNG picture, as large as the seeded sheet's (its time line is shorter than
# the banner whatever the time): right-click into 编辑框11 (270+5, 4+11), then I ---
QT_QPA_PLATFORM=offscreen "$build/docs/tools/sheetpng" "$data/seeded_sheet.txt" \
  "$work/expected.png" >/dev/null 2>&1 || fail "sheetpng could not draw the seeded sheet"
png_size() { # width x height from the PNG header
  od -An -tu1 -j16 -N8 "$1" | awk '{ print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8 }'
}
expected_size=$(png_size "$work/expected.png")
program_windows() { xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null | wc -l; }
menu_is_open() { (($(program_windows) > windows_before)); }
copy_gives_picture() {
  windows_before=$(program_windows)
  timeout 10 xdotool mousemove --window "$window" 400 150 click 3
  wait_for 10 menu_is_open || return 1
  timeout 10 xdotool key i
  timeout 5 xclip -o -selection clipboard -t image/png >"$work/picture.png" 2>/dev/null || return 1
  [[ $(head -c 8 "$work/picture.png" | od -An -tx1 | tr -d ' ') == 89504e470d0a1a0a ]] || return 1
  [[ $(png_size "$work/picture.png") == "$expected_size" ]]
}
if ! wait_for 30 copy_gives_picture; then
  fail "the clipboard does not hold a picture of the sheet ($expected_size): $(file "$work/picture.png" 2>/dev/null)"
fi

# --- type a name at the end of the first roster, close with Esc: exit code 0 ---
type_into_first_roster 'Zed Kestrel'
close_program

[[ -f $settings ]] || fail "no settings file beside the program"
expected_roster=$(printf '%b' '\xBC\xD7\xB7\xBD\xB3\xC9\xD4\xB1=\xBC\xD7\xB7\xBD\xBC\xD2\xD7\xE5\xB3\xC9\xD4\xB1|\xD0\xA1\xD0\xA1\xB5\xC4\xCC\xE1\xCA\xBE\xA3\xBA|\xD2\xBB\xD0\xD0\xD2\xBB\xB8\xF6\xC3\xFB\xD7\xD6|\xD6\xA7\xB3\xD6\xB2\xBB\xB5\xC8\xCA\xFD\xC1\xBF|\xB0\xB4\xC5\xC5\xB1\xED\xCA\xD4\xCA\xD4\xBF\xB4|Zed Kestrel|')
tr -d '\r' <"$settings" | grep -aFxq -- "$expected_roster" ||
  fail "the settings file does not hold the typed name: $(tr -d '\r' <"$settings" | iconv -f GBK -t UTF-8)"
echo "PASS"
