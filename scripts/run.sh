#!/usr/bin/env bash
# Sets up, builds and starts the program against the controller simulator.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh
BUILD_DIR="${TAVI_BUILD_DIR:-build}"
SIM="$BUILD_DIR/sim/tavi-sim"
if [ -x "$SIM" ]; then
  LINK="${TAVI_SIM_LINK:-$PWD/$BUILD_DIR/tavi-sim-link}"
  "$SIM" --link "$LINK" ${TAVI_SIM_ARGS:-} &
  SIM_PID=$!
  trap 'kill $SIM_PID 2>/dev/null || true' EXIT
  for _ in $(seq 50); do [ -e "$LINK" ] && break; sleep 0.1; done
  echo "Simulated controllers on $LINK"
fi
"$BUILD_DIR/app/tavi" "$@"
