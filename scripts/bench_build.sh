#!/usr/bin/env bash
# Measures the build-time figures from fresh clones of this checkout's
# commit, each with an empty compiler cache (CCACHE_DIR pointed at an empty
# folder), one after the other, and prints each with the load average at
# its start and end (the machine may be shared: read the figures with it).
#   scripts/bench_build.sh [run] [test] [ci]    (default: all three)
#   run   scripts/run.sh until the main window shows (under an Xvfb of its own)
#   test  scripts/test.sh until ctest's result
#   ci    .ci/run with CI=true on the cores of TAVI_BENCH_CI_CORES (default
#         6,7: two cores, as CI's smallest machine has)
# The clones go to a folder of their own below ${TMPDIR:-/tmp} and are
# removed afterwards (TAVI_BENCH_KEEP=1 keeps them); the logs stay beside.
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
commit="$(git -C "$src" rev-parse HEAD)"
work="$(mktemp -d "${TMPDIR:-/tmp}/tavi-bench-build.XXXXXX")"
what=("$@")
[ ${#what[@]} -gt 0 ] || what=(run test ci)

load() { cut -d' ' -f1-3 /proc/loadavg; }
elapsed() { printf '%dm %02ds' $(( $1 / 60 )) $(( $1 % 60 )); }
fresh() {  # a clone of the commit and an empty cache for it
  git clone -q "$src" "$work/$1"
  git -C "$work/$1" checkout -q "$commit"
  mkdir -p "$work/$1-ccache"
}
done_with() {
  [ "${TAVI_BENCH_KEEP:-0}" = 1 ] || rm -rf "${work:?}/$1" "${work:?}/$1-ccache"
}
report() {  # name, seconds, load at start, what else
  printf '%-5s %s  (load average at start %s, at end %s)%s\n' "$1" "$(elapsed "$2")" "$3" "$(load)" "${4:+  $4}"
}

# A display number that no X server holds.
free_display() {
  for n in $(shuf -i 300-900 -n 50); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { echo "$n"; return; }
  done
  return 1
}

bench_run() {
  fresh run
  local n xvfb run_pid start l0 seconds=""
  n="$(free_display)"
  Xvfb ":$n" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  l0="$(load)"
  start=$SECONDS
  (cd "$work/run" && CCACHE_DIR="$work/run-ccache" DISPLAY=":$n" exec setsid bash scripts/run.sh) \
    >"$work/run.log" 2>&1 &
  run_pid=$!
  while kill -0 "$run_pid" 2>/dev/null; do
    if DISPLAY=":$n" xdotool search --onlyvisible --name "ﾊﾟｿｺﾝ対応ｿﾌﾄ" >/dev/null 2>&1; then
      seconds=$(( SECONDS - start ))
      break
    fi
    sleep 0.5
  done
  kill -- -"$run_pid" 2>/dev/null || true
  wait "$run_pid" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  if [ -z "$seconds" ]; then
    echo "run: no window; see $work/run.log" >&2
    return 1
  fi
  report run "$seconds" "$l0" "(scripts/run.sh to the main window, $(nproc) cores)"
  done_with run
}

bench_test() {
  fresh test
  local start l0 rc=0
  l0="$(load)"
  start=$SECONDS
  (cd "$work/test" && CCACHE_DIR="$work/test-ccache" bash scripts/test.sh) >"$work/test.log" 2>&1 || rc=$?
  report test $(( SECONDS - start )) "$l0" \
    "(scripts/test.sh to its result, $(nproc) cores: $(grep -E 'tests passed|tests failed' "$work/test.log" | tail -1))"
  [ "$rc" -eq 0 ] || { echo "test: failed; see $work/test.log" >&2; return 1; }
  done_with test
}

bench_ci() {
  fresh ci
  local cores="${TAVI_BENCH_CI_CORES:-6,7}" start l0 rc=0
  l0="$(load)"
  start=$SECONDS
  (cd "$work/ci" && CI=true CCACHE_DIR="$work/ci-ccache" taskset -c "$cores" bash .ci/run) \
    >"$work/ci.log" 2>&1 </dev/null || rc=$?
  report ci $(( SECONDS - start )) "$l0" "(.ci/run on cores $cores)"
  grep '^== .*: ' "$work/ci.log" | sed 's/^/      /'
  [ "$rc" -eq 0 ] || { echo "ci: failed; see $work/ci.log" >&2; return 1; }
  done_with ci
}

echo "commit $commit, $(nproc) cores, clones and logs in $work"
for w in "${what[@]}"; do
  case "$w" in
    run) bench_run ;;
    test) bench_test ;;
    ci) bench_ci ;;
    *) echo "unknown figure: $w (run, test, ci)" >&2; exit 2 ;;
  esac
done
