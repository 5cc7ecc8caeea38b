#!/bin/sh
# Takes the pictures of the position windows as the main window opens them,
# at the size and place the program gives them: a new CT14 table after
# File > New, and the second family's screen of a simulated EC00 axis
# opened from the axis tree, and the division dialog. The tests that open
# them save the main window (the dialog itself).
#   docs/screenshots/position-app.sh [build folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
display=:${TAVI_SHOTS_DISPLAY:-613}
. "$here/lib.sh"
start_display
trap 'kill $xvfb 2>/dev/null || true' EXIT
TAVI_SHOTS_DIR="$here" QT_QPA_PLATFORM=xcb "$build/tests/position/position_app_test" \
  --gtest_filter='PntApp.ANewTableOpensInsideTheWorkArea'
TAVI_SHOTS_DIR="$here" QT_QPA_PLATFORM=xcb "$build/tests/position/position_app_sim_test" \
  --gtest_filter='PntAppSim.TheSecondFamilyScreenAsTheUserMeetsIt'
# The division dialog at the size it opens (the test's focus steps need a
# window manager, which this display has not: its result does not count).
TAVI_SHOTS_DIR="$here" QT_QPA_PLATFORM=xcb "$build/tests/position/position_window_test" \
  --gtest_filter='PntWindow.DivisionDialogEnterPassesTheFocusThenConfirms' || true
for f in position-new-file position-two-end-screen position-division; do
  convert "$here/$f.png" -strip -colors 64 "$here/$f.png"
done
