#!/usr/bin/env bash
# Builds the tests whose code runs threads (link, data store, scan,
# polling, the connected main window) with ThreadSanitizer into build-tsan
# (or $TAVI_TSAN_DIR) and runs them. Any race report fails the run. Qt is
# not built with the sanitizer, so reports that lie wholly inside Qt's own
# code are suppressed (tests/tsan.supp); the project's code never is.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${TAVI_TSAN_DIR:-build-tsan}"
bash scripts/deps.sh
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVI_SANITIZE=thread \
  -DTAVI_BUILD_BENCH=OFF >/dev/null
ninja -C "$BUILD_DIR" ${TAVI_JOBS:+-j "$TAVI_JOBS"} tavi_thread_tests
export QT_QPA_PLATFORM=offscreen
export TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
ctest --test-dir "$BUILD_DIR" -L threads --output-on-failure -j "$(nproc)" "$@"
