#!/bin/sh
# Takes the screenshots of the frequency tool: the data-source dialog with
# its history, the sampling page with a 30,000-sample measurement of a
# decaying 14.2 Hz oscillation, and the result page with the spectrum and
# its peak line, from the real windows.
#   docs/screenshots/frequency.sh [build folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
display=:143
. "$here/lib.sh"
run_shots tests/frequency/frequency_screens
