#!/usr/bin/env bash
# Configures and builds into ./build (or $TAVI_BUILD_DIR); TAVI_WERROR=ON
# makes warnings of the project's own code errors, TAVI_DEBUG_INFO=OFF leaves
# out debugging information (quicker to build), TAVI_BUILD_BENCH=OFF the
# benchmark programs, TAVI_BUILD_SCREENSHOTS=OFF the screenshot programs,
# TAVI_OPT_LEVEL=0|1|2|3|s builds at that level (empty: the build type's),
# TAVI_UNITY=ON compiles each target's files in
# batches (a clean build is much quicker, a rebuild after one change slower),
# TAVI_JOBS=N compiles N files at a time (ninja's default otherwise), TAVI_PCH=ON
# builds with precompiled headers (cmake/pch.cmake). Arguments name the
# targets to build (default: all), e.g. tavi_run, what scripts/run.sh starts.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${TAVI_BUILD_DIR:-build}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${TAVI_BUILD_TYPE:-RelWithDebInfo}" \
  -DTAVI_WERROR="${TAVI_WERROR:-OFF}" \
  -DTAVI_DEBUG_INFO="${TAVI_DEBUG_INFO:-ON}" -DTAVI_BUILD_BENCH="${TAVI_BUILD_BENCH:-ON}" \
  -DTAVI_BUILD_SCREENSHOTS="${TAVI_BUILD_SCREENSHOTS:-ON}" -DTAVI_OPT_LEVEL="${TAVI_OPT_LEVEL:-}" \
  -DTAVI_PCH="${TAVI_PCH:-OFF}" \
  -DCMAKE_UNITY_BUILD="${TAVI_UNITY:-OFF}" -DCMAKE_UNITY_BUILD_BATCH_SIZE=16 >/dev/null
ninja -C "$BUILD_DIR" ${TAVI_JOBS:+-j "$TAVI_JOBS"} "$@"
