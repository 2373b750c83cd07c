#!/usr/bin/env bash
# Runs a test program as the unprivileged user that scripts/deps.sh test
# creates, with a home of its own: root passes every permission check, so
# what depends on permissions is proven again under an ordinary identity.
# The program and the fixtures are copied to a folder that user can read.
# Exit code 77 (a skip to CTest) when not run as root.
# Usage: as_test_user.sh <test program> <fixtures folder (tests/data)> [arguments...]
set -euo pipefail
user=vormaline-test

if [ "$(id -u)" -ne 0 ]; then
  echo "not root: this run is for root only (an ordinary user runs the test program itself)"
  exit 77
fi
if ! id "$user" >/dev/null 2>&1; then
  echo "the user $user is missing: run scripts/deps.sh test" >&2
  exit 1
fi
program=${1:?test program}
data=${2:?fixtures folder}
shift 2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$program" "$work/"
cp -r "$data" "$work/data"
chmod -R a+rX "$work"
home=$(getent passwd "$user" | cut -d: -f6)

setpriv --reuid="$user" --regid="$user" --init-groups --inh-caps=-all \
  env -i PATH=/usr/bin:/bin HOME="$home" USER="$user" LOGNAME="$user" TMPDIR=/tmp \
  VORMALINE_TEST_DATA="$work/data" "$work/$(basename "$program")" "$@"
