# What the screenshot scripts share: a virtual X display and finding and
# grabbing windows on it. Sourced; the caller has set `display`.

# Starts Xvfb on $display and points DISPLAY at it; $xvfb is its process.
# $1: the screen's size (1280x900 unless given).
start_display() {
  Xvfb "$display" -screen 0 "${1:-1280x900}x24" >/dev/null 2>&1 &
  xvfb=$!
  sleep 1
  export DISPLAY="$display"
}

# Starts a window manager (openbox) on $DISPLAY; $wm is its process.
start_wm() {
  openbox >/dev/null 2>&1 &
  wm=$!
  sleep 1
}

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

# Grabs the window with the given id into a small PNG.
grab_window() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage -strip -colors 64 "$2"
}

# Starts the simulator with the given options on a link in $home and
# writes a settings file for the program there ($1: font size; the rest:
# simulator options). $sim is its process.
start_sim() {
  size=$1
  shift
  folder=$home/.local/share/Morvek/Kestrum
  mkdir -p "$folder"
  "$build/sim/tavi-sim" --link "$home/link" "$@" &
  sim=$!
  for _ in $(seq 50); do [ -e "$home/link" ] && break; sleep 0.1; done
  # Maker mode from the settings file, so that the log panel shows too.
  printf 'Port:COM1\r\nBaud:230400\r\nAxis:15\r\nDisp:0\r\nFont:%s\r\nFlg0:80000401\r\nPrt :00000001\r\nPortDev:%s\r\n' \
    "$size" "$home/link" >"$folder/Tavi.env"
}

# Starts the program on $home's settings, waits for the connection scan,
# declines switching the controllers' enable function off when asked and
# takes the MANU mode choice as offered. $prog is its process, $main its
# main window.
start_prog() {
  HOME=$home XDG_DATA_HOME=$home/.local/share "$build/app/tavi" &
  prog=$!
  main=$(find_window "KS/QV用ﾊﾟｿｺﾝ対応ｿﾌﾄ")
  for _ in $(seq 300); do
    q=$(xdotool search --onlyvisible --name "^確認\$" 2>/dev/null | tail -1 || true)
    if [ -n "$q" ]; then xdotool windowfocus --sync "$q" 2>/dev/null || true; xdotool key alt+n; sleep 1; fi
    m=$(xdotool search --onlyvisible --name "^MANU動作ﾓｰﾄﾞ選択\$" 2>/dev/null | tail -1 || true)
    [ -n "$m" ] && break
    sleep 0.1
  done
  [ -n "$m" ] && xdotool windowfocus --sync "$m" 2>/dev/null || true
  xdotool key Return
  sleep 1
}

# Runs a screenshot program of the build ($1, a path inside $build) on the
# virtual display; it writes its pictures into this folder ($here).
run_shots() {
  start_display
  trap 'kill $xvfb 2>/dev/null || true' EXIT
  QT_QPA_PLATFORM=xcb "$build/$1" "$here"
}
