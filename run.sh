#!/usr/bin/env bash
# Installs what is missing, builds the program in Release and starts it.
set -euo pipefail
cd "$(dirname "$0")"

scripts/deps.sh run
# Warnings stay warnings here (VORMALINE_WERROR is for ./test.sh and CI), also
# in a build folder ./test.sh configured before.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVORMALINE_WERROR=OFF >/dev/null
cmake --build build --target vormaline -j"$(nproc)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<MSG
The program is built (build/qt/vormaline) but there is no display to show it on.
Start it from a desktop session, or on a headless machine under a virtual display:
  xvfb-run -a -s "-screen 0 1280x800x24" ./run.sh
MSG
  exit 1
fi
exec build/qt/vormaline "$@"
