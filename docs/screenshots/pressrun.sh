#!/bin/sh
# Takes the screenshots of the press run window under a virtual X display:
# idle, with a recorded press stroke, running a program in its press
# stage, and with an alarm, at the size the program opens it in the work
# area of a 1280 x 800 screen (pressrun-<state>.png); and, with a window
# manager on screens of 1280 x 800 and 1600 x 1000, the window as a new
# user opens it through the menu against the simulator program (a press
# with its monitor and a two-axis board without one), with the I/O shown,
# on its test-run page and after a recorded program run
# (pressrun-<kind>-<view>-<screen>.png).
#   docs/screenshots/pressrun.sh [build folder]
# The display is :$TAVI_SHOTS_DISPLAY (587 unless given).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
display=:${TAVI_SHOTS_DISPLAY:-587}
. "$here/lib.sh"
shots=$(mktemp -d)
xvfb= wm=
trap 'kill $wm $xvfb 2>/dev/null || true; rm -rf "$shots"' EXIT

start_display
QT_QPA_PLATFORM=xcb "$build/tests/pressrun/pressrun_shots" "$here"
for s in idle recording running alarm; do
  convert "$here/pressrun-$s.png" -strip -colors 64 "$here/pressrun-$s.png" 2>/dev/null || true
done
kill $xvfb
wait $xvfb 2>/dev/null || true

for size in 1280x800 1600x1000; do
  start_display "$size"
  start_wm
  TAVI_SHOTS_DIR="$shots" QT_QPA_PLATFORM=xcb "$build/tests/pressrun/pressrun_user_tests" \
    --gtest_filter='*Layout*:*RecordedStroke*' || true
  kill $wm $xvfb
  wait $wm $xvfb 2>/dev/null || true
done
for f in "$shots"/pressrun-*.png; do
  convert "$f" -strip -colors 64 "$here/$(basename "$f")" 2>/dev/null || cp "$f" "$here/"
done
