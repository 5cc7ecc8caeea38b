#!/bin/sh
# Takes the screenshot of the tuning window's carrier-load page after a live
# identification: the end-to-end test opens the window from the main
# window's tuning action, identifies the simulator's 2 kg payload and saves
# the page as the run left it (results and recorded velocity).
#   docs/screenshots/ident.sh [build folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
display=:147
. "$here/lib.sh"
start_display
trap 'kill $xvfb 2>/dev/null || true' EXIT
TAVI_SHOTS_DIR="$here" QT_QPA_PLATFORM=xcb "$build/app/tuning_start_tests" \
  --gtest_filter='IdentWindowE2e.*'
convert "$here/tuning-ident.png" -strip -colors 64 "$here/tuning-ident.png"
