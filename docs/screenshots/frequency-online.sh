#!/bin/sh
# Takes the screenshot of the frequency tool online: the result page after
# a standing run on a simulated axis resonating at 23 Hz (both channels,
# 8,000 records at 1 ms, N 4,096), from the real window as its test drives
# it against the simulator.
#   docs/screenshots/frequency-online.sh [build folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
display=:144
. "$here/lib.sh"
start_display
trap 'kill $xvfb 2>/dev/null || true' EXIT
TAVI_FRANA_SHOT="$here/frequency-online-result.png" QT_QPA_PLATFORM=xcb \
  "$build/tests/frequency/frequency_sim_tests" --gtest_filter='FranaWindowTest.Samples*'
