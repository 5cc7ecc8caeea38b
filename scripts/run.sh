#!/usr/bin/env bash
# Sets up, builds (the quick configuration of scripts/quick-config.sh) and
# starts the program against the controller simulator. Only what it starts
# is built (the target tavi_run: the program, the libraries it loads and
# the simulator); scripts/test.sh builds the rest in the same folder and
# configuration, so neither rebuilds what the other built.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
. scripts/quick-config.sh
bash scripts/build.sh tavi_run
BUILD_DIR="${TAVI_BUILD_DIR:-build}"
SIM="$BUILD_DIR/sim/tavi-sim"
if [ -x "$SIM" ]; then
  LINK="${TAVI_SIM_LINK:-$PWD/$BUILD_DIR/tavi-sim-link}"
  "$SIM" --link "$LINK" ${TAVI_SIM_ARGS:-} &
  SIM_PID=$!
  trap 'kill $SIM_PID 2>/dev/null || true' EXIT
  for _ in $(seq 50); do [ -e "$LINK" ] && break; sleep 0.1; done
  echo "Simulated controllers on $LINK"
  # The program is to open the link: it runs with a settings folder of its
  # own (below the build folder, through XDG_DATA_HOME), whose settings file
  # names the link as the port device. Choices made in earlier runs stay;
  # only the device line is written anew.
  RUN_DATA="$PWD/$BUILD_DIR/run-data"
  ENV_DIR="$RUN_DATA/Morvek/Kestrum"
  ENV_FILE="$ENV_DIR/Tavi.env"
  mkdir -p "$ENV_DIR"
  chmod 700 "$RUN_DATA/Morvek" "$ENV_DIR"
  # The settings hold the stored passwords' ciphers: a new file is readable
  # by the owner only, as the program makes it; one that exists keeps its
  # mode.
  (
    umask 077
    if [ -f "$ENV_FILE" ]; then
      tr -d '\032' < "$ENV_FILE" | grep -v '^PortDev:' > "$ENV_FILE.new" || true
      chmod --reference="$ENV_FILE" "$ENV_FILE.new"
      mv "$ENV_FILE.new" "$ENV_FILE"
    fi
    # A settings line holds at most 98 characters.
    [ ${#LINK} -le 90 ] || echo "warning: the link path is longer than 90 characters; the program cannot read it" >&2
    printf 'PortDev:%s\r\n' "$LINK" >> "$ENV_FILE"
  )
  export XDG_DATA_HOME="$RUN_DATA"
fi
"$BUILD_DIR/app/tavi" "$@"
