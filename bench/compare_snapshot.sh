#!/usr/bin/env bash
# The whole control's picture, whole processes side by side on one 32767-point table at the
# control's default size (433 x 314): curvetta table --snapshot as PNG, SVG and PDF, gnuplot
# (png terminal) and matplotlib (Agg, savefig), each a whole chart with ticks and a title.
# Runs are interleaved, so a change in the machine's load falls on all alike, in a new
# order each round (shuffled from a fixed seed), so each tool follows each of the others
# about as often. Each round runs every tool twice in a row and times both: the first run
# follows another tool's process, whose work has left the processor's caches cold for this
# one (after matplotlib or gnuplot a snapshot takes 1 to 4 ms longer), the second follows a
# run of itself, as when one tool charts file after file. Prints min, median and max of both
# with the ratios and the targets: the PNG snapshot at least 3x faster than gnuplot and 30x
# faster than matplotlib; then, for the first runs, each tool's median after each other
# tool, and the gnuplot ratio where both followed the same tool.
# Expects a built tree (scripts/bench); CURVETTA=PATH times another build, ROUNDS=N sets the
# number of rounds (default 30).
set -euo pipefail
cd "$(dirname "$0")/.."
curvetta=${CURVETTA:-build/bin/curvetta}
[[ -x "$curvetta" ]] || { echo "compare_snapshot: build first (scripts/build)" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/tessil-snapshot.XXXXXX")
trap 'rm -rf "$work"' EXIT
export TESSIL_REGISTRY="$work/registry.json" XDG_CACHE_HOME="$work/cache"
exec /usr/bin/python3 - "$curvetta" "$work" "${ROUNDS:-30}" <<'PYTHON'
import math, os, random, shutil, statistics, subprocess, sys, time

curvetta, work, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])
points = os.path.join(work, "points.csv")
with open(points, "w") as out:
    out.write("x,y\n")
    for i in range(32767):
        out.write("%.2f,%.4f\n" % (i * 0.01, 100 + 50 * math.sin(i * 0.01) + 8 * math.sin(i * 0.073)))
with open(os.path.join(work, "plot.gp"), "w") as out:
    out.write(f"set terminal png size 433,314\nset output '{work}/gnuplot.png'\nset title 'Titulo'\n"
              f"set datafile separator ','\nplot '{points}' skip 1 using 1:2 with lines notitle\n")
with open(os.path.join(work, "plot.py"), "w") as out:
    out.write("import matplotlib\nmatplotlib.use('Agg')\nimport matplotlib.pyplot as plt\nimport numpy as np\n"
              f"points = np.loadtxt('{points}', delimiter=',', skiprows=1)\n"
              "figure = plt.figure(figsize=(4.33, 3.14), dpi=100)\nplt.title('Titulo')\n"
              "plt.plot(points[:, 0], points[:, 1], linewidth=1)\n"
              f"figure.savefig('{work}/matplotlib.png')\n")

tools = {name: [curvetta, "table", points, "--snapshot", os.path.join(work, "out." + name)]
         for name in ("png", "svg", "pdf")}
if shutil.which("gnuplot"):
    tools["gnuplot"] = ["gnuplot", os.path.join(work, "plot.gp")]
try:
    import matplotlib  # noqa: F401
    tools["matplotlib"] = [sys.executable, os.path.join(work, "plot.py")]
except ImportError:
    pass
# matplotlib takes a second a run: a third as many runs of it.
every = {name: (3 if name == "matplotlib" else 1) for name in tools}

orders = ("after another tool", "after itself")
times = {order: {name: [] for name in tools} for order in orders}
# The first runs again, by the tool that ran just before: {name: {before: [ms]}}.
after = {name: {} for name in tools}
for name, command in tools.items():  # once first: outputs checked, the library registered
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
names = list(tools)
shuffle = random.Random(20261224)
previous = names[-1]
for round in range(rounds):
    # A new order each round: turning one fixed order would keep every tool behind the same
    # neighbour. The tool that ended the last round does not begin this one, so every first
    # run follows another tool.
    order = [name for name in names if round % every[name] == 0]
    shuffle.shuffle(order)
    if len(order) > 1 and order[0] == previous:
        order[0], order[1] = order[1], order[0]
    for name in order:
        command = tools[name]
        for kind in orders:
            start = time.perf_counter()
            subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
            elapsed = (time.perf_counter() - start) * 1000
            times[kind][name].append(elapsed)
            if kind == orders[0]:
                after[name].setdefault(previous, []).append(elapsed)
            previous = name

for order in orders:
    print("run %s:" % order)
    print("  %-11s %8s %8s %8s %6s" % ("tool", "min ms", "median", "max ms", "runs"))
    median = {}
    for name, values in times[order].items():
        median[name] = statistics.median(values)
        print("  %-11s %8.2f %8.2f %8.2f %6d" % (name, min(values), median[name], max(values), len(values)))
    for other, target in (("gnuplot", 3), ("matplotlib", 30)):
        if other in median:
            ratio = median[other] / median["png"]
            print("  %-40s %8.2f  target >= %s  %s" % (other + " time / curvetta snapshot time", ratio, target,
                                                       "met" if ratio >= target else "MISSED"))
    for name in ("svg", "pdf"):
        print("  %-40s %8.2f  (whole process, ms)" % ("curvetta --snapshot ." + name, median[name]))
    print()

# Which tool ran before weighs on the first run: each tool's median after each of the others,
# and gnuplot against the PNG snapshot where both followed the same tool.
print("run after another tool, median ms by the tool that ran before (runs):")
print("  %-11s" % "tool" + "".join(" %16s" % before for before in names))
for name in names:
    cells = ""
    for before in names:
        values = after[name].get(before, [])
        cells += " %16s" % ("%.2f (%d)" % (statistics.median(values), len(values)) if values else "-")
    print("  %-11s" % name + cells)
if "gnuplot" in after:
    for before in names:
        if before not in ("png", "gnuplot") and after["png"].get(before) and after["gnuplot"].get(before):
            ratio = statistics.median(after["gnuplot"][before]) / statistics.median(after["png"][before])
            print("  %-40s %8.2f" % ("gnuplot / snapshot, both after " + before, ratio))
PYTHON
