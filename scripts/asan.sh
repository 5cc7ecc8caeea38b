#!/usr/bin/env bash
# Builds the program and every test with AddressSanitizer (leaks included)
# and UndefinedBehaviorSanitizer into build-asan (or $TAVI_ASAN_DIR) and
# runs the whole suite there; any report fails its test. CI's test run.
# The build takes what scripts/build.sh reads (TAVI_WERROR, TAVI_OPT_LEVEL,
# TAVI_UNITY, TAVI_JOBS ...); the benchmark and screenshot programs stay out
# unless TAVI_BUILD_BENCH / TAVI_BUILD_SCREENSHOTS say otherwise. Arguments
# go to ctest (e.g. -R PntWindow).
set -euo pipefail
cd "$(dirname "$0")/.."
export TAVI_BUILD_DIR="${TAVI_ASAN_DIR:-build-asan}"
export TAVI_BUILD_BENCH="${TAVI_BUILD_BENCH:-OFF}"
export TAVI_BUILD_SCREENSHOTS="${TAVI_BUILD_SCREENSHOTS:-OFF}"
bash scripts/deps.sh
# The sanitizers stay in the build folder's cache; scripts/build.sh keeps them.
cmake -S . -B "$TAVI_BUILD_DIR" -G Ninja -DTAVI_SANITIZE=address,undefined >/dev/null
export UBSAN_OPTIONS="print_stacktrace=1 ${UBSAN_OPTIONS:-}"
bash scripts/test.sh "$@"
