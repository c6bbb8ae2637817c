#!/usr/bin/env bash
# Whole processes side by side on one 32767-point table, each writing a 368 x 220 image:
# curvetta table (a BMP through saveGraph, saved durably), the floor program
# (bench/floor_table.cpp, which must write the very same pixels), gnuplot (png terminal)
# and matplotlib (Agg). Each tool runs in pairs with curvetta, the two in turn and the
# order swapped every pair, so a change in the machine's load falls on both alike; prints
# the minimum, median and maximum of each tool's times, of the pairs' ratios and of peak
# resident memory, and the targets: curvetta within 1.2x of the floor in time and 2x in
# memory, at least 3x faster than gnuplot and 30x faster than matplotlib.
# usage: [BUILD_DIR=build] [BASELINE_DIR=DIR] bench/compare_tools.sh [PAIRS]   (default 200 pairs)
# BASELINE_DIR names another build (an older tree, say) whose curvetta runs in pairs with this
# one in the same run, so a change is measured before and after under the same load.
# Installs gnuplot-nox, python3-matplotlib, hyperfine and time when missing (as root or
# with sudo); a tool that cannot be had is left out. Expects a built tree (scripts/bench).
set -euo pipefail
cd "$(dirname "$0")/.."

# The build to measure: build/ (as scripts/bench makes it), or the folder BUILD_DIR names.
build=${BUILD_DIR:-build}
curvetta=$build/bin/curvetta
floor=$build/bin/floor_table
[[ -x "$curvetta" && -x "$floor" ]] || { echo "compare_tools: build first (scripts/build)" >&2; exit 1; }

missing=()
for package in gnuplot-nox python3-matplotlib hyperfine time; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
if [[ ${#missing[@]} -gt 0 ]]; then
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  echo "compare_tools: installing ${missing[*]}" >&2
  if ! { $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" ||
         { $sudo apt-get update -qq && $sudo env DEBIAN_FRONTEND=noninteractive \
             apt-get install -y -qq --no-install-recommends "${missing[@]}"; }; } >/dev/null 2>&1; then
    echo "compare_tools: could not install ${missing[*]}; going on without them" >&2
  fi
fi
python=/usr/bin/python3
[[ -x /usr/bin/time ]] || { echo "compare_tools: /usr/bin/time is needed (Debian package time)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tessil-compare.XXXXXX")
trap 'rm -rf "$work"' EXIT
# curvetta registers the component library in a registry of this run, not the user's.
export TESSIL_REGISTRY="$work/registry.json"

# A smooth curve with a ripple: every segment is drawn, none is degenerate.
awk 'BEGIN { print "x,y"; for (i = 0; i < 32767; i++) printf "%.2f,%.4f\n", i * 0.01, 100 + 50 * sin(i * 0.01) + 8 * sin(i * 0.073) }' \
  >"$work/points.csv"
cat >"$work/plot.gp" <<GNUPLOT
set terminal png size 368,220
set output '$work/gnuplot.png'
set datafile separator ','
plot '$work/points.csv' skip 1 using 1:2 with lines notitle
GNUPLOT
cat >"$work/plot.py" <<PYTHON
import matplotlib
matplotlib.use("Agg")
import matplotlib.pyplot as plt
import numpy as np
points = np.loadtxt("$work/points.csv", delimiter=",", skiprows=1)
figure = plt.figure(figsize=(3.68, 2.2), dpi=100)
plt.plot(points[:, 0], points[:, 1], linewidth=1)
figure.savefig("$work/matplotlib.png")
PYTHON

pairs=${1:-200}
names=(curvetta floor)
commands=("$curvetta table $work/points.csv -o $work/curvetta.bmp" "$floor $work/points.csv $work/floor.bmp")
runs=("$pairs" "$pairs")
if [[ -n "${BASELINE_DIR:-}" ]]; then
  [[ -x "$BASELINE_DIR/bin/curvetta" ]] || { echo "compare_tools: no $BASELINE_DIR/bin/curvetta" >&2; exit 1; }
  # With a registry of its own (registry_for below).
  names+=(baseline)
  commands+=("$BASELINE_DIR/bin/curvetta table $work/points.csv -o $work/baseline.bmp")
  runs+=("$pairs")
fi
if command -v gnuplot >/dev/null; then
  names+=(gnuplot) commands+=("gnuplot $work/plot.gp") runs+=(20)
fi
if [[ -x "$python" ]] && "$python" -c "import matplotlib" 2>/dev/null; then
  names+=(matplotlib) commands+=("$python $work/plot.py") runs+=(10)
fi

# The registry a tool runs with: the baseline's own, so each build creates the control from its
# own library. Given in the command's environment, not through env(1): a wrapper process
# would add its start-up (about 0.6 ms) to one side of the pairs only.
registry_for() { if [[ $1 == baseline ]]; then echo "$work/baseline-registry.json"; else echo "$work/registry.json"; fi; }

# Each tool once first: its outputs are checked, and curvetta's library registered.
for i in "${!names[@]}"; do
  TESSIL_REGISTRY=$(registry_for "${names[$i]}") ${commands[$i]} >/dev/null 2>"$work/${names[$i]}.err" ||
    { echo "compare_tools: ${names[$i]} failed: $(cat "$work/${names[$i]}.err")" >&2; exit 1; }
done
"$python" - "$work" "${names[@]}" <<'PYTHON'
import struct, sys
work, names = sys.argv[1], sys.argv[2:]

def bmp_pixels(path):
    data = open(path, "rb").read()
    offset, = struct.unpack("<I", data[10:14])
    width, height = struct.unpack("<ii", data[18:26])
    row = (width * 3 + 3) & ~3
    return width, abs(height), [data[offset + r * row: offset + r * row + width * 3] for r in range(abs(height))]

for name in names:
    path = f"{work}/{name}." + ("bmp" if name in ("curvetta", "floor", "baseline") else "png")
    data = open(path, "rb").read(32)
    if data[:2] == b"BM":
        width, height = struct.unpack("<ii", data[18:26])
    else:
        width, height = struct.unpack(">II", data[16:24])
    if (width, abs(height)) != (368, 220):
        sys.exit(f"compare_tools: {name} wrote {width} x {height}, not 368 x 220")
# The floor is a fair yardstick only if it draws what curvetta draws.
_, _, ours = bmp_pixels(f"{work}/curvetta.bmp")
_, _, floors = bmp_pixels(f"{work}/floor.bmp")
differ = sum(a[i:i + 3] != b[i:i + 3] for a, b in zip(ours, floors) for i in range(0, len(a), 3))
if differ:
    sys.exit(f"compare_tools: the floor program draws {differ} pixels otherwise than curvetta")
print("floor and curvetta draw the same 368 x 220 pixels")
# The baseline build must write the very same file.
if "baseline" in names:
    if open(f"{work}/baseline.bmp", "rb").read() != open(f"{work}/curvetta.bmp", "rb").read():
        sys.exit("compare_tools: the baseline build writes another file than curvetta")
    print("the baseline build writes the same file, byte for byte")
PYTHON

# One run of a command with the registry given, in microseconds of wall time.
time_once() {
  local start=$EPOCHREALTIME
  TESSIL_REGISTRY=$2 $1 >/dev/null
  local stop=$EPOCHREALTIME
  echo $((10#${stop/[.,]/} - 10#${start/[.,]/}))
}

# Times: each tool against curvetta in pairs, taking turns to go first.
for i in "${!names[@]}"; do : >"$work/${names[$i]}.times"; done
for i in "${!names[@]}"; do
  [[ $i -eq 0 ]] && continue
  : >"$work/${names[$i]}.ratios"
  theirs_registry=$(registry_for "${names[$i]}")
  for ((r = 0; r < runs[i]; r++)); do
    if ((r % 2)); then
      theirs=$(time_once "${commands[$i]}" "$theirs_registry")
      ours=$(time_once "${commands[0]}" "$TESSIL_REGISTRY")
    else
      ours=$(time_once "${commands[0]}" "$TESSIL_REGISTRY")
      theirs=$(time_once "${commands[$i]}" "$theirs_registry")
    fi
    echo "$theirs" >>"$work/${names[$i]}.times"
    [[ $i -eq 1 ]] && echo "$ours" >>"$work/curvetta.times"
    echo "$ours $theirs" >>"$work/${names[$i]}.ratios"
  done
done

# Peak resident memory in kilobytes, from pairs in turn as above.
memory_pairs=20
for name in "${names[@]}"; do : >"$work/$name.peaks"; done
for ((r = 0; r < memory_pairs; r++)); do
  for i in "${!names[@]}"; do
    [[ $i -ge 2 && $r -ge 5 ]] && continue
    TESSIL_REGISTRY=$(registry_for "${names[$i]}") /usr/bin/time -f %M ${commands[$i]} 2>&1 >/dev/null | tail -n 1 >>"$work/${names[$i]}.peaks"
  done
done

"$python" - "$work" "${names[@]}" <<'PYTHON'
import statistics, sys
work, names = sys.argv[1], sys.argv[2:]
def numbers(path):
    return [float(line) for line in open(path) if line.strip()]
def spread(values):
    return min(values), statistics.median(values), max(values)

print(f"{'':12} {'time ms: min':>13} {'median':>8} {'max':>8}   {'peak RSS KB: min':>17} {'median':>8} {'max':>8}")
medians, peaks = {}, {}
for name in names:
    times = [t / 1000 for t in numbers(f"{work}/{name}.times")]
    memory = numbers(f"{work}/{name}.peaks")
    medians[name], peaks[name] = statistics.median(times), statistics.median(memory)
    t, m = spread(times), spread(memory)
    print(f"{name:12} {t[0]:13.2f} {t[1]:8.2f} {t[2]:8.2f}   {m[0]:17.0f} {m[1]:8.0f} {m[2]:8.0f}")

print()
print(f"{'ratio of the pairs':40} {'min':>7} {'median':>7} {'max':>7}")
ratios = {}
for name in names[1:]:
    pairs = [line.split() for line in open(f"{work}/{name}.ratios")]
    values = [float(a) / float(b) if name == "floor" else float(b) / float(a) for a, b in pairs]
    label = "curvetta time / floor time" if name == "floor" else f"{name} time / curvetta time"
    ratios[name] = statistics.median(values)
    low, middle, high = spread(values)
    print(f"{label:40} {low:7.2f} {middle:7.2f} {high:7.2f}")

def verdict(label, value, comparison, target):
    met = value <= target if comparison == "<=" else value >= target
    print(f"{label:40} {value:7.2f}  target {comparison} {target}  {'met' if met else 'MISSED'}")
print()
verdict("curvetta time / floor time (median)", ratios["floor"], "<=", 1.2)
verdict("curvetta peak memory / floor's (median)", peaks["curvetta"] / peaks["floor"], "<=", 2)
if "gnuplot" in ratios:
    verdict("gnuplot time / curvetta time (median)", ratios["gnuplot"], ">=", 3)
if "matplotlib" in ratios:
    verdict("matplotlib time / curvetta time (median)", ratios["matplotlib"], ">=", 30)
PYTHON
