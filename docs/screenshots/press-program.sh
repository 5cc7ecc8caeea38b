#!/bin/sh
# Takes the screenshots of the single press program editor (display modes
# 0-2 with the press stage lit) and of the link chain window, filtered,
# under a virtual X display.
#   docs/screenshots/press-program.sh [build folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
display=:87
. "$here/lib.sh"
start_display
trap 'kill $xvfb 2>/dev/null || true' EXIT
QT_QPA_PLATFORM=xcb "$build/tests/pressprg/press_prg_shots" "$here"
for f in press-program-0 press-program-1 press-program-2 press-links; do
  convert "$here/$f.png" -strip -colors 64 "$here/$f.png"
done
