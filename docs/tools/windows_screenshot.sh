#!/usr/bin/env bash
# Redraws docs/window-windows.png: the zip unpacked into a new Wine prefix
# (Chinese locale) on a private X server, the program's first start, its
# window read once two reads in a row agree (the window has finished drawing).
# Usage: docs/tools/windows_screenshot.sh [zip] [out.png]
set -euo pipefail
cd "$(dirname "$0")/../.."
zip=$(realpath "${1:-$(ls build-windows/vormaline-*-win64.zip | head -n 1)}")
out=$(realpath -m "${2:-docs/window-windows.png}")
work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
xvfb_pid=
program_pid=
finish() {
  [[ -n $program_pid ]] && kill "$program_pid" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

DISPLAY='' wine wineboot --init >/dev/null 2>&1
# The shop page opened at start goes nowhere.
DISPLAY='' wine reg add 'HKCU\Software\Wine\WineBrowser' /v Browsers /d /bin/true /f >/dev/null 2>&1
wineserver --wait
(cd "$work" && cmake -E tar xf "$zip")
exe=$(ls "$work"/vormaline-*/vormaline.exe)

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
export DISPLAY=:$(head -n 1 "$work/display")

wine "$exe" >/dev/null 2>&1 &
program_pid=$!
window=$(timeout 90 xdotool search --sync --all --onlyvisible --pid "$program_pid" --name '^Yarrox-' | head -n 1)
python3 docs/tools/x11shot.py "$window" "$work/a.png"
for _ in $(seq 50); do
  sleep 0.2
  python3 docs/tools/x11shot.py "$window" "$work/b.png"
  cmp -s "$work/a.png" "$work/b.png" && break
  mv "$work/b.png" "$work/a.png"
done
cp "$work/a.png" "$out"
echo "wrote $out"
