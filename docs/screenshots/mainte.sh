#!/bin/sh
# Takes the screenshots of the maintenance information window (each of its
# pages) and the manufacturing information editor on a simulated controller
# (the values read over the in-process line).
#   docs/screenshots/mainte.sh [build folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
display=:132
. "$here/lib.sh"
start_display
trap 'kill $xvfb 2>/dev/null || true' EXIT
TAVI_SHOTS_DIR="$here" QT_QPA_PLATFORM=xcb "$build/tests/mainte/mainte_shots"
for f in "$here"/mainte-*.png; do convert "$f" -strip -colors 64 "$f"; done
