#!/bin/sh
# Takes the screenshot of the tuning window's carrier-load page with
# identification chosen and the results of the end-to-end test's 2 kg run
# (offline, over the sample actuator data).
#   docs/screenshots/ident.sh [build folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
display=:147
. "$here/lib.sh"
start_display
trap 'kill $xvfb 2>/dev/null || true' EXIT
TAVI_SHOTS_DIR="$here" QT_QPA_PLATFORM=xcb "$build/tests/tuning/ident_shots"
convert "$here/tuning-ident.png" -strip -colors 64 "$here/tuning-ident.png"
