#!/usr/bin/env bash
# Builds the tests whose code runs threads (link, data store, connection
# scan) with ThreadSanitizer into build-tsan (or $TAVI_TSAN_DIR) and runs
# them; any race report fails the run.
#   scripts/tsan.sh            those tests (what CI runs)
#   scripts/tsan.sh --window   also the platform's locks, the polling engine
#                              and the main-window tests that run the link
#                              (nearly the whole program under the sanitizer)
#   --build-only / --run-only  only builds them / only runs what was built
#                              (CI builds while the sanitized tests run)
# Debian's Qt is not built with the sanitizer, so what Qt's own code does
# between its threads is suppressed (tests/tsan.supp); the project's code
# never is.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${TAVI_TSAN_DIR:-build-tsan}"
targets=(tavi_thread_tests)
labels='^threads$'
build=1
run=1
while [[ $# -gt 0 ]]; do
  case "$1" in
    --window) targets+=(tavi_thread_window_tests); labels='^threads' ;;
    --build-only) run=0 ;;
    --run-only) build=0 ;;
    *) break ;;
  esac
  shift
done
if (( build )); then
  bash scripts/deps.sh
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVI_SANITIZE=thread \
    -DTAVI_BUILD_BENCH=OFF -DTAVI_DEBUG_INFO="${TAVI_DEBUG_INFO:-ON}" \
    -DTAVI_OPT_LEVEL="${TAVI_OPT_LEVEL:-}" \
    -DCMAKE_UNITY_BUILD="${TAVI_UNITY:-OFF}" -DCMAKE_UNITY_BUILD_BATCH_SIZE=16 >/dev/null
  ninja -C "$BUILD_DIR" ${TAVI_JOBS:+-j "$TAVI_JOBS"} "${targets[@]}"
fi
(( run )) || exit 0
export QT_QPA_PLATFORM=offscreen
export TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
ctest --test-dir "$BUILD_DIR" -L "$labels" --output-on-failure -j "$(nproc)" "$@"
