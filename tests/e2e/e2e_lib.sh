# Shared by the end-to-end scripts: a private X server, waiting with a bound,
# clicks into the window, and the seeded sheet as the clipboard should hold it.
# The sourcing script sets $work (a temporary folder of its own) first.

# Filled in as things start, so that cleanup stops only what is running.
xvfb_pid=
program_pid=
log=

fail() {
  echo "FAIL: $*" >&2
  if [[ -n $log && -s $log ]]; then
    echo "--- program output ---" >&2
    tail -n 40 "$log" >&2
  fi
  exit 1
}

cleanup() {
  [[ -n $program_pid ]] && kill "$program_pid" 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  [[ -n $program_pid ]] && wait "$program_pid" 2>/dev/null || true
  [[ -n $xvfb_pid ]] && wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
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

# An X server on a display it picks itself, so that parallel runs never meet.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  wait_for 20 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=:$(head -n 1 "$work/display")
  unset WAYLAND_DISPLAY
  export QT_QPA_PLATFORM=xcb
  # The shop page opened at start goes nowhere instead of to a browser.
  export BROWSER=true
}

# Sets $window to the program's main window once it is shown.
find_window() {
  window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Yarrox-' | head -n 1) ||
    fail "the window did not appear"
  [[ -n $window ]] || fail "the window did not appear"
  timeout 10 xdotool windowfocus --sync "$window" || true
}

# Esc, and the program ends with 0: a warning box would hold it open.
close_program() {
  timeout 10 xdotool key Escape
  wait_for 30 eval '! kill -0 "$program_pid" 2>/dev/null' ||
    fail "the program did not end after Esc (a warning box?)"
  local status=0
  wait "$program_pid" || status=$?
  program_pid=
  ((status == 0)) || fail "exit code $status"
}

# Places inside the window (client origin, no window manager): the buttons sit
# in the sheet's group box at 270,4, each 70 x 20; 编辑框9 at 4,36 in 分组框2 at 3,133.
click() { timeout 10 xdotool mousemove --window "$window" "$1" "$2" click 1; }
click_compose() { click 318 283; } # 开始排表: 270+13+35, 4+269+10
click_copy() { click 417 283; }    # 复制内容: 270+112+35
click_first_roster() { click 67 229; }

# Types at the end of the first roster and waits until a copy of the whole
# roster ends with it.
type_into_first_roster() {
  click_first_roster
  timeout 10 xdotool key --clearmodifiers ctrl+End
  timeout 10 xdotool type --delay 20 "$1"
  wait_for 20 last_roster_line_is "$1" || fail "the typed name did not reach the first roster"
}
last_roster_line_is() { # copies the focused roster box whole
  timeout 10 xdotool key --clearmodifiers ctrl+a ctrl+c
  timeout 5 xclip -o -selection clipboard 2>/dev/null | tail -n 1 | grep -qx -- "$1"
}

time_text() { # year month day hour minute -> "2024年3月5日 8点7分"
  printf '%s\xC4\xEA%s\xD4\xC2%s\xC8\xD5 %s\xB5\xE3%s\xB7\xD6' "$@" | iconv -f GBK -t UTF-8
}
now_stamp() { date '+%Y %-m %-d %-H %-M'; }

# Copies the sheet and compares it with the seeded sheet fixture ($1, GBK with
# CR LF) as the clipboard gives it (UTF-8, LF), at the start's time ($2) or,
# when the minute has turned since, at the present one.
copy_gives_seeded_sheet() {
  local fixture=$1 started_at=$2 stamp
  local label
  label=$(printf '\xA1\xBE\xCA\xB1\xBC\xE4\xA1\xBF' | iconv -f GBK -t UTF-8) # 【时间】
  click_copy
  timeout 5 xclip -o -selection clipboard >"$work/clipboard" 2>/dev/null || return 1
  for stamp in "$started_at" "$(now_stamp)"; do
    # shellcheck disable=SC2086
    tr -d '\r' <"$fixture" | iconv -f GBK -t UTF-8 |
      sed "s/^$label.*/$label$(time_text $stamp)/" >"$work/expected"
    cmp -s "$work/clipboard" "$work/expected" && return 0
  done
  return 1
}
