#!/bin/sh
# Takes pictures of child windows as the main window opens them through its
# actions, at the size and place the program gives them on a 1280 x 800
# screen (the window census saves the main window after each opening): the
# press run window, the gateway monitor, the servo monitor, the position
# editor, the second family's velocity-time chart; and the I/O customisation
# dialog once it has read its controller.
#   docs/screenshots/census.sh [build folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
display=:${TAVI_SHOTS_DISPLAY:-641}
. "$here/lib.sh"
start_display 1280x800
shots=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$shots"' EXIT
TAVI_SHOTS_DIR="$shots" QT_QPA_PLATFORM=xcb "$build/app/census_tests" --gtest_filter='*/Census.Every*:SimKinds/*' || true
for f in Press-TSrvPrssCtrlForm Gateway-TMonitDatGwForm Gateway-TMonitSrvBufForm FieldBus-TEditPntForm \
  SecondFamilyCycleTimes-TCalcCycleTimeWaveForm ThreeAxes-TPioCustomForm-read; do
  convert "$shots/census-$f.png" -strip -colors 64 "$here/census-$f.png" 2>/dev/null ||
    cp "$shots/census-$f.png" "$here/census-$f.png"
done
