#!/usr/bin/env bash
# Installs the built program into a temporary prefix, runs it from a fresh
# directory under a private X server, composes and copies the sheet of the
# seeded rosters, types a name into the first roster, closes with Esc and
# checks the exit code and the saved settings file.
# Usage: program_e2e.sh <build directory>
set -euo pipefail
export LC_ALL=C

build=${1:?build directory}
work=$(mktemp -d)
xvfb_pid=
program_pid=

cleanup() {
  [[ -n $program_pid ]] && kill "$program_pid" 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  [[ -n $program_pid ]] && wait "$program_pid" 2>/dev/null || true
  [[ -n $xvfb_pid ]] && wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if [[ -s $work/program.log ]]; then
    echo "--- program output ---" >&2
    tail -n 40 "$work/program.log" >&2
  fi
  exit 1
}

# Polls a command until it succeeds, at most $1 seconds.
wait_for() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.2
  done
}

# --- install and place the program in a directory of its own ---
timeout 120 cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" ||
  fail "cmake --install failed: $(tail -n 5 "$work/install.log")"
mkdir "$work/run"
cp "$work/prefix/bin/vormaline" "$work/run/vormaline"
settings=$work/run/$(printf '\xE9\x85\x8D\xE7\xBD\xAE\xE6\x96\x87\xE4\xBB\xB6.ini')  # 配置文件.ini

# --- a private X server on a display it picks itself ---
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_for 20 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=:$(head -n 1 "$work/display")
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
export QTWEBENGINE_DISABLE_SANDBOX=1
# The shop page opened at start goes nowhere instead of to a browser.
export BROWSER=true

# --- start, in a fresh directory ---
(cd "$work/run" && exec ./vormaline) >"$work/program.log" 2>&1 &
program_pid=$!
started_at=$(date '+%Y %-m %-d %-H %-M')

window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Yarrox-' | head -n 1) ||
  fail "the window did not appear"
[[ -n $window ]] || fail "the window did not appear"
timeout 10 xdotool windowfocus --sync "$window" || true

# Places inside the window (client origin, no window manager): the buttons sit
# in the sheet's group box at 270,4; each is 70 x 20.
click() { timeout 10 xdotool mousemove --window "$window" "$1" "$2" click 1; }
click 318 283 # 开始排表: 270+13+35, 4+269+10
sleep 0.3
click 417 283 # 复制内容: 270+112+35

# --- the expected sheet, written out in GBK, line ends LF ---
time_text() { # year month day hour minute -> "2024年3月5日 8点7分"
  printf '%s\xC4\xEA%s\xD4\xC2%s\xC8\xD5 %s\xB5\xE3%s\xB7\xD6' "$@" | iconv -f GBK -t UTF-8
}
expected_sheet() { # time text (UTF-8)
  printf '%b' \
  '\xA8q\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8r\n' \
  '\xA8U\xA1\xFE\xA1\xEF\xA1\xEF\xA1\xEF\xA1\xFE \xA3\xD6\xA3\xCF\xA3\xD2\xA3\xCD\xA3\xC1\xA3\xCC\xA3\xC9\xA3\xCE\xA3\xC5 \xA1\xFE\xA1\xEF\xA1\xEF\xA1\xEF\xA1\xFE\xA8U\n' \
  '\xA8t\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8s\n' \
  '  \xA1\xBCYarrox\xA1\xBD\xBC\xD2\xD7\xE5\xA1\xF1 VS \xA1\xF1\xBC\xD2\xD7\xE5\xA1\xBC\xF0\xD8\xD3\xF0\xBC\xD2\xD7\xE5\xA1\xBD \n' \
  '------------------------------------------\n' \
  '\xA1\xBE\xD7\xDA\xD6\xBC\xA1\xBF\xD3\xD1\xD2\xEA\xB5\xDA\xD2\xBB,\xB1\xC8\xC8\xFC\xB5\xDA\xB6\xFE,\xC7\xD0\xB4\xE8\xBD\xBB\xC1\xF7\xCE\xAA\xD6\xF7\n' \
  '\xA1\xBE\xB9\xE6\xD4\xF2\xA1\xBF5\xBE\xD63\xCA\xA4,\xBF\xAA\xC7\xF2\xB2\xBB\xBD\xF8,\xBE\xC8\xB8\xCB\xD7\xEE\xB6\xE0\xC8\xC33\xB4\xCE\n' \
  '\xA1\xBE\xCA\xB1\xBC\xE4\xA1\xBF@TIME@\n' \
  '\xA1\xBE\xB5\xD8\xB5\xE3\xA1\xBF\xCB\xB9\xC5\xB5\xBF\xCB3\xC7\xF880\xB7\xBF\xBC\xE4,100\xD7\xC0\xCD\xF9\xCF\xC2\xD7\xF8\n' \
  '------------------------------------------\n' \
  '\xA1\xBC\xD7\xE9\xD6\xAF\xD5\xDF\xA3\xBA\xCF\xAA\xB1\xDF\xD0\xA1\xCA\xAF\xA1\xBD\xA1\xBC\xCD\xB3\xD2\xBB\xC3\xDC\xC2\xEB\xA3\xBA5937\xA1\xBD\n' \
  '------------------------------------------\n' \
  '1\xA1\xA2\xBC\xD7\xB7\xBD\xBC\xD2\xD7\xE5\xB3\xC9\xD4\xB1 []VS[] \xD2\xD2\xB7\xBD\xBC\xD2\xD7\xE5\xB3\xC9\xD4\xB1\n' \
  '2\xA1\xA2\xD0\xA1\xD0\xA1\xB5\xC4\xCC\xE1\xCA\xBE\xA3\xBA []VS[] \xD0\xA1\xD0\xA1\xB5\xC4\xCC\xE1\xCA\xBE\xA3\xBA\n' \
  '3\xA1\xA2\xD2\xBB\xD0\xD0\xD2\xBB\xB8\xF6\xC3\xFB\xD7\xD6 []VS[] \xB0\xB4\xBB\xD8\xB3\xB5\xBB\xBB\xD0\xD0\xC5\xB6\n' \
  '4\xA1\xA2\xD6\xA7\xB3\xD6\xB2\xBB\xB5\xC8\xCA\xFD\xC1\xBF []VS[] \n' \
  '5\xA1\xA2\xB0\xB4\xC5\xC5\xB1\xED\xCA\xD4\xCA\xD4\xBF\xB4 []VS[] \n' |
    iconv -f GBK -t UTF-8 | sed "s/@TIME@/$1/"
}

# --- the clipboard holds the sheet (the minute may have turned since the start) ---
clipboard_holds_sheet() {
  timeout 5 xclip -o -selection clipboard >"$work/clipboard" 2>/dev/null || return 1
  local stamp
  for stamp in "$started_at" "$(date '+%Y %-m %-d %-H %-M')"; do
    # shellcheck disable=SC2086
    expected_sheet "$(time_text $stamp)" >"$work/expected"
    cmp -s "$work/clipboard" "$work/expected" && return 0
  done
  return 1
}
if ! wait_for 20 clipboard_holds_sheet; then
  diff "$work/expected" "$work/clipboard" >&2 || true
  fail "the clipboard does not hold the expected sheet"
fi

# --- type a name at the end of the first roster (分组框2 at 3,133; 编辑框9 at 4,36) ---
click 67 229
timeout 10 xdotool key --clearmodifiers ctrl+End
timeout 10 xdotool type --delay 20 'Zed Kestrel'
sleep 0.3
timeout 10 xdotool key Escape

# --- the program ends with 0 and has saved the roster with the name ---
wait_for 30 eval '! kill -0 "$program_pid" 2>/dev/null' || fail "the program did not end after Esc"
status=0
wait "$program_pid" || status=$?
program_pid=
((status == 0)) || fail "exit code $status"

[[ -f $settings ]] || fail "no settings file beside the program"
expected_roster=$(printf '%b' '\xBC\xD7\xB7\xBD\xB3\xC9\xD4\xB1=\xBC\xD7\xB7\xBD\xBC\xD2\xD7\xE5\xB3\xC9\xD4\xB1|\xD0\xA1\xD0\xA1\xB5\xC4\xCC\xE1\xCA\xBE\xA3\xBA|\xD2\xBB\xD0\xD0\xD2\xBB\xB8\xF6\xC3\xFB\xD7\xD6|\xD6\xA7\xB3\xD6\xB2\xBB\xB5\xC8\xCA\xFD\xC1\xBF|\xB0\xB4\xC5\xC5\xB1\xED\xCA\xD4\xCA\xD4\xBF\xB4|Zed Kestrel|')
tr -d '\r' <"$settings" | grep -aFxq -- "$expected_roster" ||
  fail "the settings file does not hold the typed name: $(tr -d '\r' <"$settings" | iconv -f GBK -t UTF-8)"
echo "PASS"
