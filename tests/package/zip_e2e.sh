#!/usr/bin/env bash
# The zip as a user gets it, under Wine on a private X server: a new Wine
# prefix of the test's own in a Chinese locale, the zip unpacked into a folder
# that may be written, the program started from elsewhere. The first start
# writes the seeded file beside the program and hands the shop page to the
# desktop once (Wine's browser hand-off is pointed at a recorder); compose and
# copy give the seeded sheet on the X clipboard; a name typed into the first
# roster is saved on Esc (exit code 0) and shown again at the next start.
# Every step waits for what it needs to see, with a bound.
#
# With --as-user, root's run then repeats the program's life as the
# unprivileged user, with a Wine prefix of that user's own, from a copy of the
# folder that only root may write with an administrator's preset beside it:
# the file is seeded from the preset into that user's %APPDATA%\Vormaline and
# nothing is written beside the program. Exit code 77 (a skip to CTest) for
# that half when not run as root.
#
# Usage: zip_e2e.sh [--as-user] <wine> <wineserver> <zip> <fixtures (tests/data)> <shop page>
#                   <the zip's program files, blank-separated>
set -euo pipefail
export LC_ALL=C
user=vormaline-test
name=$(printf '\xE9\x85\x8D\xE7\xBD\xAE\xE6\x96\x87\xE4\xBB\xB6.ini') # 配置文件.ini

as_user=no
if [[ ${1:-} == --as-user || ${1:-} == --user-part ]]; then
  as_user=$1
  shift
fi
wine=${1:?wine}
wineserver=${2:?wineserver}
zip=$(realpath "${3:?zip}")
data=$(realpath "${4:?fixtures directory}")
shop_page=${5:?shop page}
programs=${6:-}

# The Linux end-to-end scripts' helpers; the user's part gets a copy beside it.
lib=$(dirname "$0")/e2e_lib.sh
[[ -f $lib ]] || lib=$(dirname "$0")/../e2e/e2e_lib.sh
# shellcheck source=tests/e2e/e2e_lib.sh
source "$lib"

# Wine's own messages off, no downloads of Mono or Gecko, and a Chinese locale
# (the ANSI code page 936) for Wine alone: the script's tools stay in C.
export WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
run_wine() { LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8 "$wine" "$@"; }

stop_wine() {
  [[ -n ${WINEPREFIX:-} && -d $WINEPREFIX ]] || return 0
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" --wait 2>/dev/null || true
}
cleanup_all() {
  [[ -n $program_pid ]] && kill "$program_pid" 2>/dev/null || true
  stop_wine
  cleanup
}

# A new prefix, made before the X server starts so that no window of Wine's
# asks anything; the desktop's browser is a recorder of the pages handed to it.
make_prefix() {
  export WINEPREFIX=$1
  DISPLAY='' run_wine wineboot --init >"$work/wineboot.log" 2>&1 ||
    fail "wineboot failed: $(tail -n 5 "$work/wineboot.log")"
  "$wineserver" --wait
  cat >"$work/browser.sh" <<EOF
#!/bin/sh
printf '%s\n' "\$*" >>"$work/requests"
EOF
  chmod +x "$work/browser.sh"
  : >"$work/requests"
  DISPLAY='' run_wine reg add 'HKCU\Software\Wine\WineBrowser' /v Browsers /d "$work/browser.sh" /f \
    >"$work/reg.log" 2>&1 || fail "could not point Wine's browser at the recorder: $(tail -n 5 "$work/reg.log")"
  # Wine's desktop process of these runs has no display: it must end first.
  "$wineserver" --wait
}

requests() { wc -l <"$work/requests"; }
requested_times() { (($(requests) >= $1)); }

# Starts the program from $work (not its folder), waits for its window, checks
# its client area and that the shop page was handed to the desktop once more.
start_program() {
  local exe=$1 before
  before=$(requests)
  (cd "$work" && LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8 exec "$wine" "$exe") >"$log" 2>&1 &
  program_pid=$!
  window=$(timeout 90 xdotool search --sync --all --onlyvisible --pid "$program_pid" --name '^Yarrox-' 2>/dev/null |
    head -n 1) || fail "the window did not appear"
  [[ -n $window ]] || fail "the window did not appear"
  timeout 10 xdotool windowfocus --sync "$window" || true
  # Wine maps a top-level window's client area as the X window.
  local WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(WIDTH|HEIGHT)=')"
  [[ ${WIDTH}x$HEIGHT == 568x298 ]] || fail "client area ${WIDTH}x$HEIGHT, not 568x298"
  wait_for 20 requested_times $((before + 1)) || fail "the shop page was not handed to the desktop"
}

# The shop page was handed to the desktop once a start, as it is.
check_requests() {
  local starts=$1 expected
  expected=$(for ((i = 0; i < starts; i++)); do printf '%s\n' "$shop_page"; done)
  [[ $(cat "$work/requests") == "$expected" ]] ||
    fail "pages handed to the desktop in $starts starts: $(cat "$work/requests")"
}

typed='Zed Kestrel'
# The first roster's line (甲方成员=...|) ends with the typed name.
first_roster_saved() {
  tr -d '\r' <"$1" | grep -aq "^$(printf '\xBC\xD7\xB7\xBD\xB3\xC9\xD4\xB1')=\(.*|\)\?$typed|\$" ||
    fail "the typed name was not saved: $(tr -d '\r' <"$1" | iconv -f GBK -t UTF-8)"
}

# ---------------------------------------------------------------------------
# The unprivileged user's part: its own X server and prefix, two starts.
if [[ $as_user == --user-part ]]; then
  program_dir=$zip # a folder here: root's copy of the unpacked zip
  work=$(mktemp -d)
  trap cleanup_all EXIT
  log=$work/program.log
  make_prefix "$HOME/prefix"
  appdata=$WINEPREFIX/drive_c/users/$user/AppData/Roaming/Vormaline
  start_xvfb

  start_program "$program_dir/vormaline.exe"
  wait_for 20 test -f "$appdata/$name" || fail "no settings file in %APPDATA%\\Vormaline"
  cmp "$program_dir/$name" "$appdata/$name" >&2 ||
    fail "%APPDATA%\\Vormaline\\$name is not the administrator's file byte for byte"
  type_into_first_roster "$typed"
  close_program
  first_roster_saved "$appdata/$name"

  start_program "$program_dir/vormaline.exe"
  click_first_roster
  wait_for 20 last_roster_line_is "$typed" || fail "the next start does not show the name"
  close_program
  check_requests 2
  echo "user part passed"
  exit 0
fi

# ---------------------------------------------------------------------------
# Root's (or anyone's) part: unpack the zip into a new folder.
if [[ $as_user == --as-user ]]; then
  if [[ $(id -u) -ne 0 ]]; then
    echo "not root: this half hands a folder only root may write to another user"
    exit 77
  fi
  id "$user" >/dev/null 2>&1 || fail "the user $user is missing: run scripts/deps.sh test"
fi
work=$(mktemp -d)
trap cleanup_all EXIT
chmod 755 "$work"
log=$work/program.log

# The zip holds one folder, vormaline-<version>/, with the programs and the README.
zip_name=$(basename "$zip" -win64.zip)
entries=$(cmake -E tar tf "$zip" | sed 's|/$||' | sort)
# shellcheck disable=SC2086
expected_entries=$(printf "$zip_name/%s\n" "" README.txt $programs | sed 's|/$||' | sort)
[[ $entries == "$expected_entries" ]] || fail "the zip holds: $entries"
mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip") || fail "the zip could not be unpacked"
program_dir=$work/unpacked/$zip_name

if [[ $as_user == --as-user ]]; then
  # Root's folder, which the user may read but not write, with a preset.
  cp "$data/settings/preset_only.ini" "$program_dir/$name"
  chmod -R go-w,a+rX "$work/unpacked"
  cp "$0" "$work/zip_e2e.sh"
  cp "$lib" "$work/e2e_lib.sh"
  cp -r "$data" "$work/data"
  chmod -R a+rX "$work/zip_e2e.sh" "$work/e2e_lib.sh" "$work/data"
  mkdir -m 700 "$work/home"
  chown "$user:" "$work/home"
  touch "$work/unpacked.stamp"
  setpriv --reuid="$user" --regid="$user" --init-groups --inh-caps=-all \
    env -i PATH=/usr/bin:/bin HOME="$work/home" USER="$user" LOGNAME="$user" TMPDIR=/tmp \
    bash "$work/zip_e2e.sh" --user-part "$wine" "$wineserver" "$program_dir" "$work/data" "$shop_page" \
    "$programs"
  changed=$(find "$work/unpacked" -newer "$work/unpacked.stamp" -print)
  [[ -z $changed ]] || fail "written into the program's folder: $changed"
  echo "PASS"
  exit 0
fi

make_prefix "$work/prefix"
start_xvfb

# --- first start: the seeded file beside the program, the seeded sheet ---
# The minute before the start: the program's is this one or, when one turns
# meanwhile, the one of the check.
started_at=$(now_stamp)
start_program "$program_dir/vormaline.exe"
settings=$program_dir/$name
wait_for 20 test -f "$settings" || fail "no settings file beside the program"
cmp "$data/seeded_settings.ini" "$settings" >&2 || fail "the seeded file differs from the Linux program's"

click_compose
if ! wait_for 20 copy_gives_seeded_sheet "$data/seeded_sheet.txt" "$started_at"; then
  diff "$work/expected" "$work/clipboard" >&2 || true
  fail "the clipboard does not hold the expected sheet"
fi

# --- a name typed at the end of the first roster, Esc: saved, exit code 0 ---
type_into_first_roster "$typed"
close_program
first_roster_saved "$settings"

# --- next start: the name is back at the end of the first roster ---
start_program "$program_dir/vormaline.exe"
click_first_roster
wait_for 20 last_roster_line_is "$typed" || fail "the next start does not show the name"
close_program
check_requests 2
echo "PASS"
