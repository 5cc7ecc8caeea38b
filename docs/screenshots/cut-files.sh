#!/bin/sh
# Takes pictures of the windows that tell of a file cut short (the press
# program table, the parameter editor, the servo monitor viewer, the three
# position editors), of the second family's screen of a file, and of the
# settings and version dialogs, as the main window opens them, on screens
# of 1280 x 800 and 1600 x 1000.
#   docs/screenshots/cut-files.sh [build folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
. "$here/lib.sh"
for size in 1280x800 1600x1000; do
  display=:${TAVI_SHOTS_DISPLAY:-643}
  start_display "$size"
  QT_QPA_PLATFORM=xcb "$build/tests/app/app_cut_shots" "$here" "$size" || true
  kill $xvfb 2>/dev/null || true
  sleep 1
done
