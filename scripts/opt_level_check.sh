#!/usr/bin/env bash
# Configures a scratch folder once per optimisation level that
# TAVI_OPT_LEVEL takes (0, 1, 2, 3, s, and empty for the build type's) and
# checks that the program's own files compile at that level: the last -O on
# their compile line, which the compiler follows. Builds nothing; a level
# outside those is refused at configure time. CI runs it before its builds.
set -euo pipefail
cd "$(dirname "$0")/.."
DIR="$(mktemp -d)"
trap 'rm -rf "$DIR" "$DIR.log"' EXIT
fail=0
configure() {
  cmake -S . -B "$DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVI_BUILD_TESTS=OFF \
    -DTAVI_BUILD_BENCH=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DTAVI_OPT_LEVEL="$1" >"$DIR.log" 2>&1
}
# The level a file's compile line ends up with (its last -O flag).
level_of() {
  python3 - "$DIR/compile_commands.json" "$1" <<'PY'
import json, re, sys
for e in json.load(open(sys.argv[1])):
    if e["file"].endswith(sys.argv[2]):
        flags = re.findall(r"(?:^|\s)-O(\S*)", e["command"])
        print(flags[-1] if flags else "none")
        break
else:
    print("missing")
PY
}
for level in "" 0 1 2 3 s; do
  configure "$level" || { echo "TAVI_OPT_LEVEL='$level': configure failed"; cat "$DIR.log"; exit 1; }
  want="$level"
  # Empty: the build type's own level (RelWithDebInfo: -O2).
  [ -n "$want" ] || want=2
  for file in app/main.cpp sim/main.cpp; do
    got="$(level_of "$file")"
    if [ "$got" != "$want" ]; then
      echo "TAVI_OPT_LEVEL='$level': $file compiles at -O$got, not -O$want"
      fail=1
    fi
  done
done
if configure 4; then
  echo "TAVI_OPT_LEVEL='4' was accepted"
  fail=1
fi
rm -f "$DIR.log"
[ "$fail" -eq 0 ] && echo "optimisation levels: '' 0 1 2 3 s each configured and checked"
exit "$fail"
