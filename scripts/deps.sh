#!/usr/bin/env bash
# Installs what building, running and testing need (Debian packages).
# Does nothing when everything is there already.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  lld                  # links the test programs faster
  ccache               # keeps compiled objects between builds and clones
  qt6-base-dev qt6-base-dev-tools libgl-dev
  qt6-translations-l10n  # Qt's own dialogs and buttons in the desktop's language
  googletest libgtest-dev
  fonts-noto-cjk
  socat libmodbus-dev
  xvfb xauth
  openbox              # the window manager of the desktop tests (tests/support/run_under_wm.sh)
  libxcb1-dev          # the keyboard focus after a dialog (common/DialogFocus.h); the desktop tests read the window manager's frames
  poppler-utils        # the chart print test turns its PDF into a picture
  libqcustomplot-dev   # only the chart benchmark links it
  libkissfft-dev  # the frequency benchmark's reference transform only
  liblapack-dev        # the tuning identification test compares with dgels
  wamerican            # the English word list of scripts/glossary_check.py
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
