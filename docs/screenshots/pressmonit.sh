#!/bin/sh
# Takes the screenshots of the press monitor settings dialog (a register
# trigger with a mask in maker mode; the time trigger as a user sees it)
# from the real dialog against a simulated servo press, and of the press
# monitor viewer (over time, over position, its PIO page, the information
# of a register trigger).
#   docs/screenshots/pressmonit.sh [build folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
display=:91
. "$here/lib.sh"
run_shots tests/pressmonit/pressmonit_screens
