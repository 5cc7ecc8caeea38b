#!/bin/sh
# Takes the pictures of the old-protocol initialisation dialog (the values
# typed, before the initialisation), of the axis-name display options and
# of the main window showing an axis by its name, from the tests that go
# the user's way against the simulator program, on a 1280 x 800 screen
# with a window manager.
#   docs/screenshots/user-dialogs.sh [build folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
display=:${TAVI_SHOTS_DISPLAY:-517}
. "$here/lib.sh"
start_display 1280x800
openbox >/dev/null 2>&1 &
wm=$!
trap 'kill $wm $xvfb 2>/dev/null || true' EXIT
sleep 1
TAVI_SHOTS_DIR="$here" QT_QPA_PLATFORM=xcb "$build/tests/app/app_user_tests"
for name in init-dialog axis-label-options axis-label-main-window; do
  convert "$here/$name-1280x800.png" -strip -colors 64 "$here/$name-1280x800.png"
done
