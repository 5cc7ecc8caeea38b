#!/usr/bin/env bash
# Runs a command on an X display of its own managed by a window manager, as
# a user's desktop is: Xvfb on a display number picked at random between 300
# and 900 that no server holds, openbox managing it, and the command with
# DISPLAY set to it and QT_QPA_PLATFORM=xcb (whatever the caller exported).
# Both servers end with the command; its exit code is the script's.
#
# It never skips: without Xvfb or openbox (scripts/deps.sh installs both),
# or when neither comes up within its time, it says why and fails.
#
#   run_under_wm.sh [--screen WxH] command [arguments...]
#
# TAVI_WM_WAIT: seconds each server may take to come up (default 60: a
# loaded machine of two cores starts them slowly).
set -euo pipefail

screen=1280x800
if [ "${1:-}" = "--screen" ]; then
  screen=$2
  shift 2
fi
[ $# -gt 0 ] || { echo "usage: $0 [--screen WxH] command [arguments...]" >&2; exit 2; }
wait_s=${TAVI_WM_WAIT:-60}

for tool in Xvfb openbox; do
  command -v "$tool" >/dev/null 2>&1 || {
    echo "run_under_wm: $tool is not installed (scripts/deps.sh installs it)" >&2
    exit 1
  }
done

tmp=$(mktemp -d "${TMPDIR:-/tmp}/tavi-wm.XXXXXX")
xvfb=""
wm=""
cleanup() {
  # A test may have held openbox still (SIGSTOP) when it ended.
  [ -n "$wm" ] && kill -CONT "$wm" 2>/dev/null && kill "$wm" 2>/dev/null && wait "$wm" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

# Waits until the file is there and not empty, while the process lives.
await() {
  local file=$1 pid=$2 ticks=$((wait_s * 10))
  for _ in $(seq "$ticks"); do
    [ -s "$file" ] && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# Xvfb writes its display number into the file once it takes connections.
# A number another server took meanwhile makes it end at once: another try.
display=""
for _ in $(seq 20); do
  n=$((300 + RANDOM % 601))
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
  : >"$tmp/ready-x"
  Xvfb ":$n" -screen 0 "${screen}x24" -nolisten tcp -displayfd 3 3>"$tmp/ready-x" 2>"$tmp/xvfb.log" &
  xvfb=$!
  if await "$tmp/ready-x" "$xvfb"; then
    display=":$n"
    break
  fi
  kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  xvfb=""
done
if [ -z "$display" ]; then
  echo "run_under_wm: Xvfb did not start on a free display between 300 and 900" >&2
  cat "$tmp/xvfb.log" >&2 2>/dev/null || true
  exit 1
fi

# openbox runs its start-up command once it manages the screen. Its own
# settings and caches stay in the temporary folder.
mkdir -p "$tmp/home"
echo x >"$tmp/ready-wm.cmd"
HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/.config XDG_CACHE_HOME=$tmp/home/.cache DISPLAY=$display \
  openbox --sm-disable --startup "cp $tmp/ready-wm.cmd $tmp/ready-wm" >"$tmp/wm.log" 2>&1 &
wm=$!
if ! await "$tmp/ready-wm" "$wm"; then
  echo "run_under_wm: openbox did not come up on $display within ${wait_s} s" >&2
  cat "$tmp/wm.log" >&2 || true
  exit 1
fi

echo "run_under_wm: $display ($screen) managed by openbox"
rc=0
# Under LeakSanitizer (the sanitized build), what the display's system
# libraries keep to the end of the process is not the program's leak.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")/.." && pwd)/lsan-desktop.supp ${LSAN_OPTIONS:-}"
env -u WAYLAND_DISPLAY DISPLAY="$display" QT_QPA_PLATFORM=xcb "$@" || rc=$?
if ! kill -0 "$wm" 2>/dev/null; then
  echo "run_under_wm: openbox ended before the command did" >&2
  cat "$tmp/wm.log" >&2 || true
  [ "$rc" -eq 0 ] && rc=1
fi
exit "$rc"
