#!/usr/bin/env python3
"""Names the files that break a unity build (CMAKE_UNITY_BUILD=ON).

Usage: scripts/unity_check.py BUILD_DIR [JOBS]
BUILD_DIR is configured with -DCMAKE_UNITY_BUILD=ON and
-DCMAKE_EXPORT_COMPILE_COMMANDS=ON. Every batch file is checked for syntax
only (no objects are written); the source files whose file-local names clash
with another file of their batch are printed, one per line, ready for
cmake/unity.cmake. Clashes inside headers are printed to stderr: those need a
real fix (two things of one name in one namespace).
"""
import json
import os
import re
import shlex
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor


def check(entry):
    args = shlex.split(entry['command'])
    i = args.index('-o')
    del args[i:i + 2]
    for flag in ('-MT', '-MF'):
        if flag in args:
            i = args.index(flag)
            del args[i:i + 2]
    args = [a for a in args if a != '-MD']
    args.insert(1, '-fsyntax-only')
    r = subprocess.run(args, cwd=entry['directory'], capture_output=True, text=True)
    return entry['file'], r.returncode, r.stderr


def main():
    build = os.path.abspath(sys.argv[1])
    jobs = int(sys.argv[2]) if len(sys.argv) > 2 else os.cpu_count()
    source = os.path.dirname(os.path.dirname(os.path.abspath(__file__))) + '/'
    entries = [e for e in json.load(open(os.path.join(build, 'compile_commands.json')))
               if '/Unity/' in e['file']]
    clashing, headers, failed = set(), set(), 0
    with ThreadPoolExecutor(jobs) as pool:
        for _, rc, err in pool.map(check, entries):
            if rc == 0:
                continue
            failed += 1
            for line in err.splitlines():
                m = re.match(r'([^:]+):\d+:\d+: error: (.*)', line)
                if not m or 'used but never defined' in m.group(2):
                    continue
                path = m.group(1)
                if path.startswith(source):
                    path = path[len(source):]
                if path.endswith('.cpp'):
                    clashing.add(path)
                else:
                    headers.add((path, m.group(2)[:120]))
    print(f'{len(entries)} batches, {failed} failed', file=sys.stderr)
    for path in sorted(clashing):
        print(path)
    for path, msg in sorted(headers):
        print(f'header {path}: {msg}', file=sys.stderr)
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
