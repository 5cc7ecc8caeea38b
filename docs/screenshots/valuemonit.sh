#!/bin/sh
# Takes the screenshots of the value monitors: the gateway data monitor
# after a recording with the band placed, the analog data monitor and the
# velocity/current monitor with its three charts rolling, from the real
# windows opened through the main window against simulated controllers.
#   docs/screenshots/valuemonit.sh [build folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
display=:76
. "$here/lib.sh"
start_display
trap 'kill $xvfb 2>/dev/null || true' EXIT
QT_QPA_PLATFORM=xcb "$build/tests/valuemonit/valuemonit_screens" "$here"
