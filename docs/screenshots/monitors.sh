#!/bin/sh
# Takes the screenshots of the monitors: the status monitor of a register
# axis and of an old-protocol axis, the output test, the field-bus data
# monitor and the network monitor, from the real windows against simulated
# controllers.
#   docs/screenshots/monitors.sh [build folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
display=:77
. "$here/lib.sh"
run_shots tests/monitor/monitor_screens
