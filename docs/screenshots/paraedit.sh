#!/bin/sh
# Takes the screenshots of the register controllers' parameter editor on a
# simulated controller: the parameter list, and the five regions of the
# system mode (maker mode is on in the settings the scripts write).
#   docs/screenshots/paraedit.sh [build folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
display=:81
. "$here/lib.sh"
start_display
home=$(mktemp -d)
prog= sim=
trap 'kill $prog $sim $xvfb 2>/dev/null || true; rm -rf "$home"' EXIT

# $1: the keys that answer the parameter kind dialog; $2: the picture.
shoot() {
  start_sim 9 --axes 1
  start_prog
  xdotool windowsize "$main" 1100 760
  sleep 1
  eval "$(xdotool getwindowgeometry --shell "$main")"
  # The parameter editor's tool button.
  xdotool mousemove $((X + 126)) $((Y + 42)) click 1
  sleep 1
  xdotool key $1
  sleep 3
  import -window root -crop 1100x760+$X+$Y +repage -strip -colors 128 "$here/$2"
  kill $prog $sim
  wait $prog $sim 2>/dev/null || true
  prog= sim=
  rm -rf "$home/link"
}

shoot Return paraedit-user.png
shoot "Down Return" paraedit-system.png
