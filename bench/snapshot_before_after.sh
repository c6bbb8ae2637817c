#!/usr/bin/env bash
# The bitmap (-o) and the PNG snapshot of one 32767-point table, whole processes, by two builds
# in turn: BEFORE (a curvetta program, such as an earlier build's) and this tree's
# build/bin/curvetta (or AFTER=PATH). Each build and case keeps its own warm caches (a first run
# fills them), and each round runs, in a shuffled order: the bitmap, the snapshot written to a folder of its own, the same snapshot
# written into the home folder right after another written there (which the font cache must
# not take for a change of the fonts),
# and a snapshot whose title is in five scripts. Prints, in ms, the wall time's min and
# median and the processor time's median (less swayed by the machine's load), and the ratios. Usage: BEFORE=/path/to/curvetta [ROUNDS=N] bash bench/snapshot_before_after.sh
set -euo pipefail
cd "$(dirname "$0")/.."
before=${BEFORE:?BEFORE=path of the curvetta program to compare with}
after=${AFTER:-build/bin/curvetta}
work=$(mktemp -d "${TMPDIR:-/tmp}/tessil-before-after.XXXXXX")
trap 'rm -rf "$work"' EXIT
exec /usr/bin/python3 - "$before" "$after" "$work" "${ROUNDS:-60}" <<'PYTHON'
import math, os, random, statistics, subprocess, sys, time

before, after, work, rounds = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
points = os.path.join(work, "points.csv")
with open(points, "w") as out:
    out.write("x,y\n")
    for i in range(32767):
        out.write("%.2f,%.4f\n" % (i * 0.01, 100 + 50 * math.sin(i * 0.01) + 8 * math.sin(i * 0.073)))
scripts = "\u00dcn\u00efc\u00f6d\u00e9 \u6e29\u5ea6 \u0645\u0631\u062d\u0628\u0627 \u0928\u092e\u0938\u094d\u0924\u0947 \U0001f600"
builds = {"before": before, "after": after}
cases = {
    "bitmap": lambda home: (["-o", os.path.join(work, "out", "b.bmp")], home),
    "snapshot": lambda home: (["--snapshot", os.path.join(work, "out", "s.png")], home),
    "into home": lambda home: (["--snapshot", os.path.join(home, "s.png")], home),
    "five scripts": lambda home: (["--title", scripts, "--snapshot", os.path.join(work, "out", "u.png")], home),
}
os.makedirs(os.path.join(work, "out"), exist_ok=True)
# A home folder (and caches) for each build and case, so the snapshots written into one home
# folder change nothing the other cases see.
homes = {}
for name in builds:
    for case in cases:
        homes[(name, case)] = os.path.join(work, "home-" + name + "-" + case.replace(" ", "-"))
        os.makedirs(homes[(name, case)])

def run(build, case):
    home = homes[(build, case)]
    arguments, home = cases[case](home)
    env = dict(os.environ, HOME=home, XDG_CACHE_HOME=os.path.join(home, ".cache"),
               TESSIL_REGISTRY=os.path.join(home, "registry.json"))
    env.pop("XDG_CONFIG_HOME", None)
    start = time.perf_counter()
    child = subprocess.Popen([builds[build], "table", points] + arguments, env=env, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    wall = (time.perf_counter() - start) * 1000
    if status != 0:
        sys.exit(f"{builds[build]} failed")
    return wall, (usage.ru_utime + usage.ru_stime) * 1000

for build in builds:
    for case in cases:
        run(build, case)  # fills the caches
times = {(b, c): [] for b in builds for c in cases}
random.seed(25)
for _ in range(rounds):
    order = [(b, c) for b in builds for c in cases]
    random.shuffle(order)
    for b, c in order:
        # Snapshots written into the home folder one after another: each follows the change
        # the one before made there.
        if c == "into home":
            run(b, c)
        times[(b, c)].append(run(b, c))
print(f"{rounds} rounds, whole processes, ms: wall time (min / median), then processor time (user and system, median)")
for c in cases:
    row = []
    for b in builds:
        wall = [t[0] for t in times[(b, c)]]
        cpu = [t[1] for t in times[(b, c)]]
        row.append(f"{b} {min(wall):.2f} / {statistics.median(wall):.2f}, {statistics.median(cpu):.2f}")
    ratio = min(t[0] for t in times[("after", c)]) / min(t[0] for t in times[("before", c)])
    cpuRatio = statistics.median(t[1] for t in times[("after", c)]) / statistics.median(t[1] for t in times[("before", c)])
    print(f"{c:>13}: " + "; ".join(row) + f"  after/before: min wall {ratio:.3f}, median processor {cpuRatio:.3f}")
PYTHON
