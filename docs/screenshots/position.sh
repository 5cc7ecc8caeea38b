#!/bin/sh
# Takes the screenshots of the position editor under a virtual X display:
# a table of an extended-format file in the full and the compact view, and
# the two-end window of a second-family axis, and a small controller's
# table of pattern 3.
#   docs/screenshots/position.sh [build folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
display=:81
. "$here/lib.sh"
start_display
trap 'kill $xvfb 2>/dev/null || true' EXIT
QT_QPA_PLATFORM=xcb "$build/tests/position/position_shots" "$here" 10
for f in position-full position-compact position-two-end position-dova; do
  convert "$here/$f.png" -strip -colors 64 "$here/$f.png"
done
