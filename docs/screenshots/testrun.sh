#!/bin/sh
# Takes the screenshot of the tuning window's test-run page after a live
# run against the simulator: the end-to-end test through the main window
# transfers Default and Tight gains, runs both, opens the Default run as
# the comparison curve and shows the settling band; it saves the window.
#   docs/screenshots/testrun.sh [build folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
display=:158
. "$here/lib.sh"
start_display
trap 'kill $xvfb 2>/dev/null || true' EXIT
TAVI_SHOTS_DIR="$here" QT_QPA_PLATFORM=xcb "$build/app/tuning_start_tests" \
  --gtest_filter='TestRunAppE2e.TunedGains*'
convert "$here/tuning-testrun.png" -strip -colors 64 "$here/tuning-testrun.png"
