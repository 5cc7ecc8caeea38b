#!/bin/sh
# Takes the screenshot of the frequency tool as the main window's menu
# opens it on a main window filling a 1600 x 1100 screen in the program's
# default font (12 pt), at the size it opens (from its test in the
# program's own folder).
#   docs/screenshots/frequency-open.sh [build folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
# A free display between 300 and 900.
while :; do
  n=$(shuf -i 300-900 -n 1)
  [ -e "/tmp/.X11-unix/X$n" ] || break
done
display=:$n
Xvfb "$display" -screen 0 1600x1100x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
sleep 1
DISPLAY="$display" TAVI_SHOTS_DIR="$here" QT_QPA_PLATFORM=xcb \
  "$build/app/tuning_start_tests" --gtest_filter='ProgramStart.TheFrequencyWindowFits*'
