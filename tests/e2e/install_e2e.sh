#!/usr/bin/env bash
# A system-wide install started by an ordinary user: root installs the program
# into a prefix only root can write, then the unprivileged user of
# scripts/deps.sh test starts it under a private X server, with a home of its
# own. The first start shows the seeded sheet, a name typed into the first
# roster is saved on Esc into the user's own folder and shown at the next
# start, no warning box stops either close, and nothing is written beside the
# program. Every step waits for what it needs to see, with a bound.
# Usage: install_e2e.sh <build directory> <golden fixtures directory (tests/data)>
# Exit code 77 (a skip to CTest) when not run as root.
set -euo pipefail
export LC_ALL=C
user=vormaline-test
name=$(printf '\xE9\x85\x8D\xE7\xBD\xAE\xE6\x96\x87\xE4\xBB\xB6.ini') # 配置文件.ini

fail() {
  echo "FAIL: $*" >&2
  if [[ -n ${log:-} && -s $log ]]; then
    echo "--- program output ---" >&2
    tail -n 40 "$log" >&2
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

# ---------------------------------------------------------------------------
# The user's part: two runs of the installed program.
if [[ ${1:-} == --as-user ]]; then
  prefix=$2
  data=$3
  work=$(mktemp -d)
  log=$work/program.log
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

  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  wait_for 20 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=:$(head -n 1 "$work/display")
  export QT_QPA_PLATFORM=xcb
  # The shop page opened at start goes nowhere instead of to a browser.
  export BROWSER=true

  start_program() {
    (cd "$HOME" && exec "$prefix/bin/vormaline") >"$log" 2>&1 &
    program_pid=$!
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
  click() { timeout 10 xdotool mousemove --window "$window" "$1" "$2" click 1; }
  last_roster_line_is() { # copies the focused roster box whole
    timeout 10 xdotool key --clearmodifiers ctrl+a ctrl+c
    timeout 5 xclip -o -selection clipboard 2>/dev/null | tail -n 1 | grep -qx -- "$1"
  }

  # --- first start: the seeded sheet (the minute may turn meanwhile) ---
  start_program
  started_at=$(date '+%Y %-m %-d %-H %-M')
  click 318 283 # 开始排表
  time_text() { printf '%s\xC4\xEA%s\xD4\xC2%s\xC8\xD5 %s\xB5\xE3%s\xB7\xD6' "$@" | iconv -f GBK -t UTF-8; }
  time_label=$(printf '\xA1\xBE\xCA\xB1\xBC\xE4\xA1\xBF' | iconv -f GBK -t UTF-8) # 【时间】
  copy_gives_seeded_sheet() {
    click 417 283 # 复制内容
    timeout 5 xclip -o -selection clipboard >"$work/clipboard" 2>/dev/null || return 1
    local stamp
    for stamp in "$started_at" "$(date '+%Y %-m %-d %-H %-M')"; do
      # shellcheck disable=SC2086
      tr -d '\r' <"$data/seeded_sheet.txt" | iconv -f GBK -t UTF-8 |
        sed "s/^$time_label.*/$time_label$(time_text $stamp)/" >"$work/expected"
      cmp -s "$work/clipboard" "$work/expected" && return 0
    done
    return 1
  }
  wait_for 20 copy_gives_seeded_sheet || fail "the first start does not show the seeded sheet"

  # --- type a name at the end of the first roster, close with Esc ---
  click 67 229
  timeout 10 xdotool key --clearmodifiers ctrl+End
  timeout 10 xdotool type --delay 20 'Zed Kestrel'
  wait_for 20 last_roster_line_is 'Zed Kestrel' || fail "the typed name did not reach the roster"
  close_program

  settings=$HOME/.config/vormaline/$name
  [[ -f $settings ]] || fail "no settings file in the user's folder"
  [[ $(stat -c %a "$HOME/.config/vormaline") == 700 ]] || fail "the user's folder is not private"
  tr -d '\r' <"$settings" | grep -aq 'Zed Kestrel|$' || fail "the typed name was not saved"

  # --- next start: the name is back at the end of the first roster ---
  start_program
  wait_for 20 last_roster_line_is 'Zed Kestrel' || fail "the next start does not show the name"
  close_program
  echo "user part passed"
  exit 0
fi

# ---------------------------------------------------------------------------
# Root's part: install, hand over to the user, look beside the program.
build=${1:?build directory}
data=${2:?fixtures directory}
if [[ $(id -u) -ne 0 ]]; then
  echo "not root: this test installs into a prefix only root can write"
  exit 77
fi
id "$user" >/dev/null 2>&1 || fail "the user $user is missing: run scripts/deps.sh test"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
timeout 120 cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" ||
  fail "cmake --install failed: $(tail -n 5 "$work/install.log")"
chmod -R go-w "$work/prefix"
touch "$work/installed"
cp -r "$data" "$work/data"
cp "$0" "$work/install_e2e.sh"
chmod -R a+rX "$work/data" "$work/install_e2e.sh"
mkdir -m 700 "$work/home"
chown "$user:" "$work/home"

setpriv --reuid="$user" --regid="$user" --init-groups --inh-caps=-all \
  env -i PATH=/usr/bin:/bin HOME="$work/home" USER="$user" LOGNAME="$user" \
  ${QTWEBENGINE_DISABLE_SANDBOX:+QTWEBENGINE_DISABLE_SANDBOX=$QTWEBENGINE_DISABLE_SANDBOX} \
  bash "$work/install_e2e.sh" --as-user "$work/prefix" "$work/data"

# Nothing was written beside the program, nor anywhere in the prefix.
beside=$(find "$work/prefix" -newer "$work/installed" -print)
[[ -z $beside ]] || fail "written into the install prefix: $beside"
[[ ! -e $work/prefix/bin/$name ]] || fail "a settings file beside the program"
echo "PASS"
