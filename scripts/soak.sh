#!/usr/bin/env bash
# Runs the main window and the link against 16 simulated controllers for a
# while with faults put into the replies at random, and prints boxes shown
# against failures reported, reconnects, axes polled per minute and
# resident memory (bench/soak/bench_soak.cpp says more).
#   scripts/soak.sh [seconds] [faults per million replies] [seed]
set -euo pipefail
cd "$(dirname "$0")/.."
# The benchmark programs want the optimised build, apart from the quick one
# of scripts/test.sh and scripts/run.sh.
export TAVI_BUILD_DIR="${TAVI_BUILD_DIR:-build-bench}"
BUILD_DIR="$TAVI_BUILD_DIR"
bash scripts/deps.sh
bash scripts/build.sh >/dev/null
"$BUILD_DIR/bench/soak/bench_soak" --window "${1:-600}" "${2:-40000}" "${3:-1}" 2> >(grep -v propagateSizeHints >&2)
