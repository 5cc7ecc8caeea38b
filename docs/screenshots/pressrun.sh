#!/bin/sh
# Takes the screenshots of the press run window under a virtual X display:
# idle, with a recorded press stroke, running a program in its press
# stage, and with an alarm, at the size the program opens it on a 1280 x 800
# screen.
#   docs/screenshots/pressrun.sh [build folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
display=:${TAVI_SHOTS_DISPLAY:-587}
. "$here/lib.sh"
start_display
trap 'kill $xvfb 2>/dev/null || true' EXIT
QT_QPA_PLATFORM=xcb "$build/tests/pressrun/pressrun_shots" "$here"
for s in idle recording running alarm; do
  convert "$here/pressrun-$s.png" -strip -colors 64 "$here/pressrun-$s.png" 2>/dev/null || true
done
