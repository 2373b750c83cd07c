#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing.
# Usage: scripts/deps.sh run|test
set -euo pipefail

packages=(cmake g++ make pkg-config qt6-base-dev qt6-webengine-dev libgl-dev libx11-dev
          libfontconfig-dev libgtest-dev libbenchmark-dev fonts-noto-cjk qt6-translations-l10n)
if [ "${1:-run}" = test ]; then
  # Headless display, input and clipboard tools for the end-to-end test,
  # clang for the fuzz target.
  packages+=(xvfb xauth xdotool xclip x11-utils clang libclang-rt-14-dev)
  # The core cross-built for Windows and tested under Wine, with GoogleTest
  # built from source for it; the `wine` command is in wine, which wine64
  # only recommends.
  packages+=(g++-mingw-w64-x86-64-posix wine wine64 googletest locales)
fi

# The unprivileged user the permission tests and the end-to-end test of a
# system-wide install run as (root passes every permission check).
if [ "${1:-run}" = test ] && [ "$(id -u)" -eq 0 ] && ! id vormaline-test >/dev/null 2>&1; then
  useradd --create-home --user-group --shell /usr/sbin/nologin vormaline-test
fi

# Wine takes its ANSI code page from the locale: zh_CN.UTF-8 gives 936 (GBK).
need_locale() { [ "${1:-run}" = test ] && ! locale -a 2>/dev/null | grep -qix 'zh_CN\.utf-\?8'; }

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ] && ! need_locale "${1:-run}"; then exit 0; fi

if [ "$(id -u)" -ne 0 ]; then
  if [ ${#missing[@]} -gt 0 ]; then
    echo "These Debian packages are missing: ${missing[*]}" >&2
    echo "Install them with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  fi
  if need_locale "${1:-run}"; then
    echo "The zh_CN.UTF-8 locale is missing; create it with:" >&2
    echo "  sudo localedef -i zh_CN -f UTF-8 zh_CN.UTF-8" >&2
  fi
  echo "then run this command again." >&2
  exit 1
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
if need_locale "${1:-run}"; then
  echo "Creating the zh_CN.UTF-8 locale"
  localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
fi
