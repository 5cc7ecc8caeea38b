#!/bin/sh
# Takes the screenshots of the off-board tuning tool: its axis dialog, the
# six pages of its window in Japanese at 9 points, the first page in
# English at 16 points, and the wizard's tuned gains, saved record and that
# record on the model page (offline, over the sample actuator data).
#   docs/screenshots/tuning.sh [build folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
display=:146
. "$here/lib.sh"
start_display
trap 'kill $xvfb 2>/dev/null || true' EXIT
TAVI_SHOTS_DIR="$here" QT_QPA_PLATFORM=xcb "$build/tests/tuning/tuning_shots"
for f in "$here"/tuning-*.png; do convert "$f" -strip -colors 64 "$f"; done
