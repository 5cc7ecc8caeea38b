#!/bin/sh
# Takes the printing pictures of this folder under a virtual X display: the
# print settings dialog (as every print shows it, and with its layout
# disabled as the chart prints show it), the program-range dialog, and the
# first page of a position table, a parameter list, an alarm list and a
# press program.
#   docs/screenshots/print.sh [build folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
display=:84
. "$here/lib.sh"
start_display
trap 'kill $xvfb 2>/dev/null || true' EXIT
QT_QPA_PLATFORM=xcb "$build/tests/print/print_screens" "$here"
for f in positions parameters alarms press-programs; do
  pdftoppm -r 80 -png -singlefile -f 1 -l 1 "$here/print-$f.pdf" "$here/print-$f"
  rm -f "$here/print-$f.pdf"
done
