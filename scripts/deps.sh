#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing.
# Usage: scripts/deps.sh run|test
set -euo pipefail

packages=(cmake g++ make pkg-config qt6-base-dev qt6-webengine-dev libgl-dev libx11-dev
          libgtest-dev libbenchmark-dev fonts-noto-cjk)
if [ "${1:-run}" = test ]; then
  # Headless display, input and clipboard tools for the end-to-end test,
  # clang for the fuzz target.
  packages+=(xvfb xauth xdotool xclip x11-utils clang libclang-rt-14-dev)
fi

# The unprivileged user the permission tests and the end-to-end test of a
# system-wide install run as (root passes every permission check).
if [ "${1:-run}" = test ] && [ "$(id -u)" -eq 0 ] && ! id vormaline-test >/dev/null 2>&1; then
  useradd --create-home --user-group --shell /usr/sbin/nologin vormaline-test
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "These Debian packages are missing: ${missing[*]}" >&2
  echo "Install them with:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  echo "then run this command again." >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
