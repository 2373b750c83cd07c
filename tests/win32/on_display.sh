#!/bin/sh
# Runs a Windows test program under Wine on an X display of its own, in a Wine
# prefix of its own at the given DPI (Wine's LogPixels): starts Xvfb on a free
# display number, makes the prefix on first use, and afterwards stops the
# prefix's Wine server and the display, whatever the test's outcome.
# Usage: on_display.sh <wine> <wineserver> <prefix> <dpi> <program> [arguments...]
set -eu
wine=$1 wineserver=$2 prefix=$3 dpi=$4
shift 4

work=$(mktemp -d)
display_file=$work/display
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb=$!
cleanup() {
  WINEPREFIX=$prefix "$wineserver" -k 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

# Xvfb writes the display's number once it takes connections.
tries=0
while [ ! -s "$display_file" ]; do
  tries=$((tries + 1))
  if [ "$tries" -gt 300 ] || ! kill -0 "$xvfb" 2>/dev/null; then
    echo "Xvfb did not start" >&2
    exit 1
  fi
  sleep 0.1
done
export DISPLAY=":$(head -n1 "$display_file")"
export WINEPREFIX="$prefix"

if [ ! -f "$prefix/system.reg" ]; then
  "$wine" wineboot --init
  "$wineserver" --wait
fi
hex=$(printf '0x%x' "$dpi")
"$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$hex" /f >/dev/null
"$wine" reg add 'HKCC\Software\Fonts' /v LogPixels /t REG_DWORD /d "$hex" /f >/dev/null
"$wineserver" -k 2>/dev/null || true
"$wineserver" --wait

VORMALINE_TEST_DPI=$dpi "$wine" "$@"
