#!/bin/sh
# Takes the screenshots of the main window connected to simulated
# controllers: three register controllers polled, the axis tree with one
# axis opened, then an alarm raised in the simulator and its box.
#   docs/screenshots/connected.sh [build folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
display=:79
. "$here/lib.sh"
start_display
home=$(mktemp -d)
prog= sim=
trap 'kill $prog $sim $xvfb 2>/dev/null || true; rm -rf "$home"' EXIT

start_sim 9 --axes 3 --control "$home/control"
start_prog
xdotool windowsize "$main" 1100 700
sleep 1
# Open the first axis node (its arrow, left of the node's icon).
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove $((X + 30)) $((Y + 120)) click 1
sleep 2
grab_window "$main" "$here/connected-main-window.png"
# An alarm in the second controller: its node turns red and the box shows.
echo "alarm station=2 code=B0" >"$home/control"
sleep 3
import -window root -crop 1100x700+$X+$Y +repage -strip -colors 64 "$here/connected-alarm.png"
