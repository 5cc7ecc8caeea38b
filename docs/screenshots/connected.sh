#!/bin/sh
# Takes the screenshots of the main window connected to simulated
# controllers: three register controllers polled, the axis tree with one
# axis opened, then an alarm raised in the simulator and its box.
#   docs/screenshots/connected.sh [build folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
display=:79
Xvfb $display -screen 0 1280x900x24 >/dev/null 2>&1 &
xvfb=$!
home=$(mktemp -d)
trap 'kill $prog $sim $xvfb 2>/dev/null || true; rm -rf "$home"' EXIT
sleep 1
export DISPLAY=$display

# The visible window with the given title, waiting for it up to 10 s.
find_window() {
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | tail -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  echo "no window named $1" >&2
  return 1
}

grab() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage -strip -colors 64 "$2"
}

folder=$home/.local/share/Morvek/Kestrum
mkdir -p "$folder"

"$build/sim/tavi-sim" --link "$home/link" --axes 3 --control "$home/control" &
sim=$!
for _ in $(seq 50); do [ -e "$home/link" ] && break; sleep 0.1; done
printf 'Port:COM1\r\nBaud:230400\r\nAxis:15\r\nDisp:0\r\nFont:9\r\nFlg0:80000401\r\nPrt :00000001\r\nPortDev:%s\r\n' \
  "$home/link" >"$folder/Tavi.env"
HOME=$home XDG_DATA_HOME=$home/.local/share "$build/app/tavi" &
prog=$!
main=$(find_window "KS/QV用ﾊﾟｿｺﾝ対応ｿﾌﾄ")
# The connection scan, then the MANU mode choice (taken as offered).
for _ in $(seq 300); do
  manu=$(xdotool search --onlyvisible --name "^MANU動作ﾓｰﾄﾞ選択\$" 2>/dev/null | tail -1 || true)
  [ -n "$manu" ] && break
  sleep 0.1
done
xdotool key Return
sleep 1
xdotool windowsize "$main" 1100 700
sleep 1
# Open the first axis node (its arrow, left of the node's icon).
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove $((X + 30)) $((Y + 120)) click 1
sleep 2
grab "$main" "$here/connected-main-window.png"
# An alarm in the second controller: its node turns red and the box shows.
echo "alarm station=2 code=B0" >"$home/control"
sleep 3
import -window root -crop 1100x700+$X+$Y +repage -strip -colors 64 "$here/connected-alarm.png"
