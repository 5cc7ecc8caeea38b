#!/bin/sh
# Takes the screenshots of the alarm list (with records, and its print as
# a picture) and of the register information window with a bit grid, from
# the real windows opened through the main window against a simulated
# controller.
#   docs/screenshots/alarm.sh [build folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
display=:91
. "$here/lib.sh"
start_display
trap 'kill $xvfb 2>/dev/null || true' EXIT
QT_QPA_PLATFORM=xcb "$build/tests/alarm/alarm_screens" "$here"
