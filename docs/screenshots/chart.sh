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
run_shots tests/chart/chart_screens
