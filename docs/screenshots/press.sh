#!/bin/sh
# Takes the screenshots of the press program table under a virtual X
# display, at the fonts 8 and 16, and of the axis tree's comment, copy and
# delete dialog at the font 10.
#   docs/screenshots/press.sh [build folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
display=:86
. "$here/lib.sh"
start_display
trap 'kill $xvfb 2>/dev/null || true' EXIT
for size in 8 16; do
  QT_QPA_PLATFORM=xcb "$build/tests/press/press_shots" "$here" $size
  convert "$here/press-table-$size.png" -strip -colors 64 "$here/press-table-$size.png"
done
QT_QPA_PLATFORM=xcb "$build/tests/press/press_shots" "$here" 10 tree
for mode in comment copy delete; do
  convert "$here/press-tree-$mode.png" -strip -colors 64 "$here/press-tree-$mode.png"
done
