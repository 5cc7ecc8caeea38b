#!/usr/bin/env bash
# Sets up, builds (the quick configuration of scripts/quick-config.sh) and
# runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
. scripts/quick-config.sh
bash scripts/build.sh
BUILD_DIR="${TAVI_BUILD_DIR:-build}"
export QT_QPA_PLATFORM=offscreen
# Most tests wait on timers and on the simulated line, not on the processor
# (the whole suite keeps about one core busy): two at a time per core, unless
# TAVI_TEST_JOBS says otherwise.
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "${TAVI_TEST_JOBS:-$(( $(nproc) * 2 ))}" "$@"
