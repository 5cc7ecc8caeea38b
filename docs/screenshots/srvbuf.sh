#!/bin/sh
# Takes the screenshots of the servo monitor (a recording on the channel
# page, the peak page, the PIO page with traces, the trigger page while
# the controller waits) and of the controller clock dialog, from the real
# windows against a simulated controller.
#   docs/screenshots/srvbuf.sh [build folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
display=:78
. "$here/lib.sh"
run_shots tests/srvbuf/srvbuf_screens
