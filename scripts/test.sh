#!/usr/bin/env bash
# Sets up, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh
BUILD_DIR="${TAVI_BUILD_DIR:-build}"
export QT_QPA_PLATFORM=offscreen
# Most tests wait on timers and on the simulated line, not on the processor
# (the whole suite keeps about one core busy): two at a time per core.
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(( $(nproc) * 2 ))" "$@"
