#!/bin/sh
# Takes the screenshots of this folder: the main window, the settings
# dialog and the About box at font sizes 8 and 16, under a virtual X
# display with a fresh home folder and one simulated controller.
#   docs/screenshots/make.sh [build folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
display=:77
. "$here/lib.sh"
start_display
prog= sim= home=
trap 'kill $prog $sim $xvfb 2>/dev/null || true; [ -z "$home" ] || rm -rf "$home"' EXIT

# Grabs the window with the given title.
grab() {
  id=$(find_window "$1")
  sleep 0.5
  grab_window "$id" "$2"
}

# Keys to a window (there is no window manager to give it focus).
keys() {
  xdotool windowfocus --sync "$1" 2>/dev/null || true
  shift
  for k in "$@"; do
    xdotool key "$k"
    sleep 0.4
  done
}

for size in 8 16; do
  home=$(mktemp -d)
  start_sim "$size" --axes 1
  start_prog
  grab "KS/QV用ﾊﾟｿｺﾝ対応ｿﾌﾄ" "$here/main-window-$size.png"
  keys "$main" alt+s a
  grab "ｱﾌﾟﾘｹｰｼｮﾝ設定" "$here/settings-$size.png"
  keys "$id" Escape
  keys "$main" alt+h a
  grab "ﾊﾞｰｼﾞｮﾝ情報" "$here/about-$size.png"
  keys "$id" Return
  keys "$main" alt+f x
  wait $prog || true
  kill $sim 2>/dev/null || true
  wait $sim || true
  prog= sim=
  rm -rf "$home"
  home=
done
