#!/usr/bin/env bash
# Minima and medians of bench/painting_first_use.cpp over many fresh processes, for this
# build or for several interleaved run by run, so a change in the machine's load falls on
# all alike: painting_first_use.sh [PROGRAM...] (default build/bin/painting_first_use);
# ROUNDS=N sets the number of runs of each (default 40).
set -euo pipefail
cd "$(dirname "$0")/.."
[[ $# -gt 0 ]] || set -- build/bin/painting_first_use
exec /usr/bin/python3 - "${ROUNDS:-40}" "$@" <<'PYTHON'
import collections, statistics, subprocess, sys

rounds, programs = int(sys.argv[1]), sys.argv[2:]
times = {p: collections.defaultdict(list) for p in programs}
faults = {p: {} for p in programs}
for _ in range(rounds):
    for program in programs:
        for mode in ([], ["curve"]):
            fields = subprocess.run([program] + mode, check=True, capture_output=True, text=True).stdout.split()
            for i in range(0, len(fields) - 2, 3):
                times[program][fields[i]].append(float(fields[i + 1]))
                faults[program][fields[i]] = fields[i + 2]
            if not mode:
                faults[program]["bytes"] = fields[-1]
for program in programs:
    parts = ["%s %.0f/%.0f us (%s faults)" % (name, min(t), statistics.median(t), faults[program][name])
             for name, t in times[program].items()]
    print("%s\n    min/median: %s; %s bytes" % (program, ", ".join(parts), faults[program]["bytes"]))
PYTHON
