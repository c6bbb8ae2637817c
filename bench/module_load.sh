#!/usr/bin/env bash
# Minima and medians of bench/module_load.cpp over many fresh processes: the dlopen of each
# run-time module (painting, PDF, window) of one build's lib folder, or of several
# interleaved run by run, so a change in the machine's load falls on all alike:
# module_load.sh [LIBDIR...] (default build/lib); ROUNDS=N sets the number of runs of each
# (default 100); LOADER=PATH another build's build/bin/module_load.
set -euo pipefail
cd "$(dirname "$0")/.."
loader=${LOADER:-build/bin/module_load}
[[ -x "$loader" ]] || { echo "module_load: build first (scripts/build)" >&2; exit 1; }
[[ $# -gt 0 ]] || set -- build/lib
exec /usr/bin/python3 - "$loader" "${ROUNDS:-100}" "$@" <<'PYTHON'
import os, statistics, subprocess, sys

loader, rounds, folders = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
# The modules lie in tessil/ below the library folder (beside it in builds before that).
files = []
for folder in folders:
    for name in ("painting", "pdf", "window"):
        places = [os.path.join(folder, "tessil", "libtessil_%s.so" % name), os.path.join(folder, "libtessil_%s.so" % name)]
        files += [p for p in places if os.path.exists(p)][:1]
times = {f: [] for f in files}
faults = {}
for _ in range(rounds):
    for f in files:
        micros, faults[f] = subprocess.run([loader, f], check=True, capture_output=True, text=True).stdout.split()
        times[f].append(float(micros))
for f in files:
    print("%-60s min %.0f us, median %.0f us, %s page faults" % (f, min(times[f]), statistics.median(times[f]), faults[f]))
PYTHON
