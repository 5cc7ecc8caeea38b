#!/bin/sh
# Takes the chart screenshots of this folder under a virtual X display:
# eight curves zoomed with the measurement cross shown, and the cycle-time
# velocity window.
#   docs/screenshots/chart.sh [build folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
display=:78
. "$here/lib.sh"
start_display
trap 'kill $xvfb 2>/dev/null || true' EXIT
QT_QPA_PLATFORM=xcb "$build/tests/chart/chart_screens" "$here"
