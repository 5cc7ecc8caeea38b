#!/bin/sh
# Takes the screenshot of the frequency tool as the main window's menu
# opens it on a main window filling a 1600 x 1100 screen in the 9 pt font,
# at the size it opens (from its test in the program's own folder).
#   docs/screenshots/frequency-open.sh [build folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
display=:145
. "$here/lib.sh"
start_display
trap 'kill $xvfb 2>/dev/null || true' EXIT
TAVI_SHOTS_DIR="$here" QT_QPA_PLATFORM=xcb \
  "$build/app/tuning_start_tests" --gtest_filter='ProgramStart.TheFrequencyWindowFits*'
