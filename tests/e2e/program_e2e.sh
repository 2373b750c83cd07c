#!/usr/bin/env bash
# Installs the built program into a temporary prefix, runs it from a fresh
# directory under a private X server, composes and copies the sheet of the
# seeded rosters, types a name into the first roster, closes with Esc and
# checks the exit code and the saved settings file. Every step waits for what
# it needs to see, with a bound; none sleeps for a fixed time.
# Usage: program_e2e.sh <build directory> <golden fixtures directory (tests/data)>
set -euo pipefail
export LC_ALL=C

build=${1:?build directory}
data=${2:?fixtures directory}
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

# --- the web panel arrives after the window, in the same window ---
if [[ -e $module ]]; then
  panel_loaded() { grep -q 'vormaline-webpanel\.so' "/proc/$program_pid/maps"; }
  wait_for 60 panel_loaded || fail "the web panel module was not loaded"
  # No page of the engine runs unsandboxed against the network.
  wait_for 10 grep -q 'without its sandbox' "$work/program.log" ||
    fail "no word that the panel stays offline without the sandbox"
  [[ $(xdotool search --onlyvisible --name '^Yarrox-' | head -n 1) == "$window" ]] ||
    fail "the window was replaced when the web panel arrived"
else
  [[ ! -e $work/prefix/lib/vormaline ]] || fail "a build without the web panel installs its folder"
fi

# Places inside the window (client origin, no window manager): the buttons sit
# in the sheet's group box at 270,4; each is 70 x 20.
click() { timeout 10 xdotool mousemove --window "$window" "$1" "$2" click 1; }
click 318 283 # 开始排表: 270+13+35, 4+269+10

# --- the expected sheet: the seeded sheet fixture at the time of the start, line ends LF ---
time_text() { # year month day hour minute -> "2024年3月5日 8点7分"
  printf '%s\xC4\xEA%s\xD4\xC2%s\xC8\xD5 %s\xB5\xE3%s\xB7\xD6' "$@" | iconv -f GBK -t UTF-8
}
time_label=$(printf '\xA1\xBE\xCA\xB1\xBC\xE4\xA1\xBF' | iconv -f GBK -t UTF-8) # 【时间】
expected_sheet() { # time text (UTF-8)
  tr -d '\r' <"$data/seeded_sheet.txt" | iconv -f GBK -t UTF-8 | sed "s/^$time_label.*/$time_label$1/"
}

# --- a copy puts the sheet on the clipboard (the minute may have turned since the start) ---
copy_gives_sheet() {
  click 417 283 # 复制内容: 270+112+35
  timeout 5 xclip -o -selection clipboard >"$work/clipboard" 2>/dev/null || return 1
  local stamp
  for stamp in "$started_at" "$(date '+%Y %-m %-d %-H %-M')"; do
    # shellcheck disable=SC2086
    expected_sheet "$(time_text $stamp)" >"$work/expected"
    cmp -s "$work/clipboard" "$work/expected" && return 0
  done
  return 1
}
if ! wait_for 20 copy_gives_sheet; then
  diff "$work/expected" "$work/clipboard" >&2 || true
  fail "the clipboard does not hold the expected sheet"
fi

# --- type a name at the end of the first roster (分组框2 at 3,133; 编辑框9 at 4,36) ---
click 67 229
timeout 10 xdotool key --clearmodifiers ctrl+End
timeout 10 xdotool type --delay 20 'Zed Kestrel'
# The name has arrived when a copy of the whole roster ends with it.
roster_ends_with_name() {
  timeout 10 xdotool key --clearmodifiers ctrl+a ctrl+c
  timeout 5 xclip -o -selection clipboard 2>/dev/null | tail -n 1 | grep -qx 'Zed Kestrel'
}
wait_for 20 roster_ends_with_name || fail "the typed name did not reach the first roster"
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
