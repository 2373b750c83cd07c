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

# shellcheck source=tests/e2e/e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

# ---------------------------------------------------------------------------
# The user's part: two runs of the installed program.
if [[ ${1:-} == --as-user ]]; then
  prefix=$2
  data=$3
  work=$(mktemp -d)
  trap cleanup EXIT
  log=$work/program.log
  start_xvfb

  start_program() {
    (cd "$HOME" && exec "$prefix/bin/vormaline") >"$log" 2>&1 &
    program_pid=$!
    find_window
  }

  # --- first start: the seeded sheet (the minute may turn meanwhile) ---
  # Read before the start: the program reads the clock as it starts, so its
  # minute is this one or, when one turns meanwhile, the one of the check.
  started_at=$(now_stamp)
  start_program
  click_compose
  wait_for 20 copy_gives_seeded_sheet "$data/seeded_sheet.txt" "$started_at" ||
    fail "the first start does not show the seeded sheet"

  # --- type a name at the end of the first roster, close with Esc ---
  type_into_first_roster 'Zed Kestrel'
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
cp "$(dirname "$0")/e2e_lib.sh" "$work/e2e_lib.sh"
chmod -R a+rX "$work/data" "$work/install_e2e.sh" "$work/e2e_lib.sh"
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
