#!/bin/sh
# Takes the pictures of the tuning and frequency windows as the main
# window's actions open them on a main window filling the screen, at
# 1280 x 800 and 1600 x 1000, under a window manager (from their test in the
# program's own folder): tuning-WxH.png, frequency-WxH.png.
#   docs/screenshots/tool-windows.sh [build folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
for screen in 1280x800 1600x1000; do
  (cd "$build/app" && TAVI_SHOTS_DIR="$here" "$here/../../tests/support/run_under_wm.sh" --screen "$screen" \
    ./tuning_start_tests --gtest_filter='Sim/ToolWindowsOnScreen.*')
done
