#!/bin/sh
# Runs bench_soak (default 600 s) while one busy process per core keeps
# every core loaded, then ends those processes.
#   bench/soak/run_soak.sh [seconds] [build folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
seconds=${1:-600}
build=${2:-$here/../../build}
pids=
trap 'for p in $pids; do kill "$p" 2>/dev/null || true; done' EXIT INT TERM
for _ in $(seq "$(nproc)"); do
  sh -c 'while :; do :; done' &
  pids="$pids $!"
done
echo "$(nproc) busy processes: $pids"
"$build/bench/soak/bench_soak" "$seconds"
