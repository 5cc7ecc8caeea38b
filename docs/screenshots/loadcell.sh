#!/bin/sh
# Takes the screenshots of the two load-cell dialogs: the calibration
# running and the invalidation while the controller restarts.
#   docs/screenshots/loadcell.sh [build folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
display=:86
. "$here/lib.sh"
run_shots tests/loadcell/loadcell_screens
