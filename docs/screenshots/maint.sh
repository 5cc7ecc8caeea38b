#!/bin/sh
# Takes the screenshot of the PIO assignment dialog on a simulated
# free-assignment controller (the ports read over the in-process line).
#   docs/screenshots/maint.sh [build folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
display=:83
. "$here/lib.sh"
start_display
trap 'kill $xvfb 2>/dev/null || true' EXIT
TAVI_SHOTS_DIR="$here" QT_QPA_PLATFORM=xcb "$build/tests/maint/maint_shots"
convert "$here/pio-assignment.png" -strip -colors 64 "$here/pio-assignment.png"
