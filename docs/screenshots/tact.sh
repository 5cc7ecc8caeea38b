#!/bin/sh
# Takes the screenshots of the cycle-time calculator: the plan page with
# three patterns and the result page of pattern 2 with its waveforms
# (offline, over the sample actuator data, maker mode).
#   docs/screenshots/tact.sh [build folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
display=:147
. "$here/lib.sh"
start_display
trap 'kill $xvfb 2>/dev/null || true' EXIT
TAVI_SHOTS_DIR="$here" QT_QPA_PLATFORM=xcb "$build/tests/tuning/tact_shots"
for f in "$here"/tact-*.png; do convert "$f" -strip -colors 64 "$f"; done
