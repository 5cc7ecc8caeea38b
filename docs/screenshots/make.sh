#!/bin/sh
# Takes the screenshots of this folder: the main window, the settings
# dialog and the About box at font sizes 8 and 16, under a virtual X
# display with a fresh home folder.
#   docs/screenshots/make.sh [path of the built program]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
prog=${1:-$here/../../build/app/tavi}
display=:77
Xvfb $display -screen 0 1280x900x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
sleep 1
export DISPLAY=$display

# The visible window with the given title, waiting for it up to 5 s.
find_window() {
  for _ in $(seq 50); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | tail -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  echo "no window named $1" >&2
  return 1
}

# Grabs the window with the given title into a small PNG.
grab() {
  id=$(find_window "$1")
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$id")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage -strip -colors 64 "$2"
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
  folder=$home/.local/share/Morvek/Kestrum
  mkdir -p "$folder"
  # Maker mode from the settings file, so that the log panel shows too.
  printf 'Port:COM1\r\nBaud:230400\r\nAxis:15\r\nDisp:0\r\nFont:%s\r\nFlg0:80000401\r\nPrt :00000001\r\n' "$size" \
    >"$folder/Tavi.env"
  HOME=$home XDG_DATA_HOME=$home/.local/share "$prog" &
  pid=$!
  main=$(find_window "KS/QV用ﾊﾟｿｺﾝ対応ｿﾌﾄ")
  grab "KS/QV用ﾊﾟｿｺﾝ対応ｿﾌﾄ" "$here/main-window-$size.png"
  keys "$main" alt+s a
  grab "ｱﾌﾟﾘｹｰｼｮﾝ設定" "$here/settings-$size.png"
  keys "$id" Escape
  keys "$main" alt+h a
  grab "ﾊﾞｰｼﾞｮﾝ情報" "$here/about-$size.png"
  keys "$id" Return
  keys "$main" alt+f x
  wait $pid || true
  rm -rf "$home"
done
