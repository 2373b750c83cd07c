#!/usr/bin/env bash
# Every character kept, end to end, on the installed program under a private
# X server. First: € (written as 0x80), a private-use character that code
# page 936 gives a two-byte code (U+E78D, A6 D9) and a character beyond GBK
# (U+20087, 95 32 90 31) are typed into the first roster; the close saves
# their codes, and the next start shows them again as what the codes stand
# for (€, U+FE10, U+20087). Second: a settings file holding forms earlier
# builds wrote, both euro codes and bytes that are no character is opened
# and closed without typing, and stays byte for byte as it was.
# Usage: codec_e2e.sh <build directory>
set -euo pipefail
export LC_ALL=C.UTF-8

build=${1:?build directory}
work=$(mktemp -d)
# shellcheck source=tests/e2e/e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"
trap cleanup EXIT
log=$work/program.log

timeout 120 cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" ||
  fail "cmake --install failed: $(tail -n 5 "$work/install.log")"
mkdir "$work/run"
cp "$work/prefix/bin/vormaline" "$work/run/vormaline"
if [[ -e $work/prefix/lib/vormaline ]]; then
  mkdir -p "$work/lib"
  cp -r "$work/prefix/lib/vormaline" "$work/lib/vormaline"
fi
settings=$work/run/$(printf '\xE9\x85\x8D\xE7\xBD\xAE\xE6\x96\x87\xE4\xBB\xB6.ini') # 配置文件.ini

start_xvfb
export QTWEBENGINE_DISABLE_SANDBOX=1

start_program() {
  (cd "$work/run" && exec ./vormaline) >"$log" 2>&1 &
  program_pid=$!
  find_window
}

# The first roster's last line as the clipboard gives it (UTF-8).
first_roster_last_line() {
  click_first_roster
  timeout 10 xdotool key --clearmodifiers ctrl+a ctrl+c
  timeout 5 xclip -o -selection clipboard 2>/dev/null | tail -n 1
}
last_line_is() { [[ $(first_roster_last_line) == "$1" ]]; }

# --- typed, saved, shown again ---
start_program
typed=$(printf '\xE2\x82\xAC\xEE\x9E\x8D\xF0\xA0\x82\x87') # € U+E78D U+20087
click_first_roster
timeout 10 xdotool key --clearmodifiers ctrl+End
timeout 10 xdotool type --delay 50 "$typed"
wait_for 20 last_line_is "$typed" || fail "the typed characters did not reach the first roster: $(first_roster_last_line | od -An -tx1)"
close_program

# 甲方成员=…|<80 A6D9 95329031>|
saved=$(printf '|\x80\xA6\xD9\x95\x32\x90\x31|\r')
grep -aF -- "$saved" "$settings" >/dev/null ||
  fail "the settings file does not hold the typed codes: $(grep -a "^$(printf '\xBC\xD7')" "$settings" | od -An -tx1 | tail -n 3)"

start_program
shown=$(printf '\xE2\x82\xAC\xEF\xB8\x90\xF0\xA0\x82\x87') # € U+FE10 U+20087
wait_for 20 last_line_is "$shown" || fail "the saved codes do not show as their characters: $(first_roster_last_line | od -An -tx1)"
close_program
grep -aF -- "$saved" "$settings" >/dev/null || fail "a close without typing changed the saved codes"

# --- read and closed untouched: byte for byte the same file ---
kept=$(printf '\x80\xA2\xE3\xFF\x84\x31\x82\x36\x82\x35\x90\x37\x95\x32\x90\x31\x84\x31\xA5\x30ab\x81\x30x')
{
  printf '[\xCD\xC6\xBC\xF6\xC9\xE8\xD6\xC3]\r\n\xD7\xDA\xD6\xBC=%s\r\n' "$kept"   # [推荐设置] 宗旨
  printf '[\xC8\xFC\xCA\xC2\xCB\xB5\xC3\xF7]\r\n'                                  # [赛事说明]
  for key in '\xD7\xDA\xD6\xBC' '\xB9\xE6\xD4\xF2' '\xB5\xD8\xB5\xE3' '\xC3\xDC\xC2\xEB' \
    '\xD7\xE9\xD6\xAF\xD5\xDF' '\xBC\xD2\xD7\xE5\x31' '\xBC\xD2\xD7\xE5\x32'; do
    printf "$key=%s\r\n" "$kept"
  done
  printf '\xBC\xD7\xB7\xBD\xB3\xC9\xD4\xB1=%s|\xA2\xE3|ab\xD7.|\x84\x31\x83\x35|\r\n' "$kept" # 甲方成员
  printf '\xD2\xD2\xB7\xBD\xB3\xC9\xD4\xB1=\xFF|%s|\r\n' "$kept"                        # 乙方成员
} >"$settings"
cp "$settings" "$work/before.ini"
start_program
# The window shows the fields' bytes as characters before it is closed.
wait_for 20 last_line_is "$(printf '\xEF\xB8\x99')" || fail "the roster did not show the earlier form as U+FE19"
close_program
cmp "$work/before.ini" "$settings" ||
  fail "the settings file changed at a close without typing: $(cmp -l "$work/before.ini" "$settings" | head -n 5)"
echo "PASS"
