#!/usr/bin/env bash
# Whole processes side by side on one 32767-point table, each writing a 368 x 220 image:
# curvetta table (a BMP through saveGraph), the floor program (bench/floor_table.cpp),
# gnuplot (png terminal) and matplotlib (Agg). Prints each one's median time and peak
# resident memory, the ratios and the targets: curvetta within 1.5x of the floor in time
# and memory, at least 3x faster than gnuplot and 30x faster than matplotlib.
# Installs gnuplot-nox, python3-matplotlib, hyperfine and time when missing (as root or
# with sudo); a tool that cannot be had is left out. Expects a built tree (scripts/bench).
set -euo pipefail
cd "$(dirname "$0")/.."

curvetta=build/bin/curvetta
floor=build/bin/floor_table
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

names=(curvetta floor)
commands=("$curvetta table $work/points.csv -o $work/curvetta.bmp" "$floor $work/points.csv $work/floor.bmp 368 220")
runs=(100 100)
if command -v gnuplot >/dev/null; then
  names+=(gnuplot) commands+=("gnuplot $work/plot.gp") runs+=(25)
fi
if [[ -x "$python" ]] && "$python" -c "import matplotlib" 2>/dev/null; then
  names+=(matplotlib) commands+=("$python $work/plot.py") runs+=(10)
fi

# Each tool once first: its outputs are checked, and curvetta's library registered.
for i in "${!names[@]}"; do
  ${commands[$i]} >/dev/null 2>"$work/${names[$i]}.err" ||
    { echo "compare_tools: ${names[$i]} failed: $(cat "$work/${names[$i]}.err")" >&2; exit 1; }
done
"$python" - "$work" "${names[@]}" <<'PYTHON'
import struct, sys
work, names = sys.argv[1], sys.argv[2:]
for name in names:
    path = f"{work}/{name}." + ("bmp" if name in ("curvetta", "floor") else "png")
    data = open(path, "rb").read(32)
    if data[:2] == b"BM":
        width, height = struct.unpack("<ii", data[18:26])
    else:
        width, height = struct.unpack(">II", data[16:24])
    if (width, abs(height)) != (368, 220):
        sys.exit(f"compare_tools: {name} wrote {width} x {height}, not 368 x 220")
PYTHON

# Times: the median of all runs, taken in rounds that visit every tool in turn, so that a
# change in the machine's load falls on all of them alike.
rounds=5
declare -A median_ms
for i in "${!names[@]}"; do : >"$work/${names[$i]}.times"; done
for ((round = 0; round < rounds; round++)); do
  for i in "${!names[@]}"; do
    per_round=$(((runs[i] + rounds - 1) / rounds))
    if command -v hyperfine >/dev/null; then
      hyperfine -N --warmup 1 --runs "$per_round" --export-json "$work/round.json" "${commands[$i]}" >/dev/null 2>&1
      "$python" -c "import json,sys; print('\n'.join(str(t) for t in json.load(open(sys.argv[1]))['results'][0]['times']))" \
        "$work/round.json" >>"$work/${names[$i]}.times"
    else
      for ((r = 0; r < per_round; r++)); do
        start=$(date +%s%N)
        ${commands[$i]} >/dev/null
        echo "$((($(date +%s%N) - start) / 1000))e-6" >>"$work/${names[$i]}.times"
      done
    fi
  done
done
for name in "${names[@]}"; do
  median_ms[$name]=$("$python" -c "import statistics,sys; print(statistics.median(float(l) for l in open(sys.argv[1])) * 1000)" \
    "$work/$name.times")
done

# Peak resident memory: the median of five runs' maximum resident set size.
declare -A peak_kb
for i in "${!names[@]}"; do
  peaks=()
  for r in 1 2 3 4 5; do
    peaks+=($(/usr/bin/time -f %M ${commands[$i]} 2>&1 >/dev/null | tail -n 1))
  done
  peak_kb[${names[$i]}]=$(printf '%s\n' "${peaks[@]}" | sort -n | sed -n 3p)
done

printf '%-11s %10s %10s %12s %10s\n' tool "median ms" "/ floor" "peak RSS KB" "/ floor"
for name in "${names[@]}"; do
  awk -v n="$name" -v t="${median_ms[$name]}" -v f="${median_ms[floor]}" -v m="${peak_kb[$name]}" -v g="${peak_kb[floor]}" \
    'BEGIN { printf "%-11s %10.2f %10.2f %12d %10.2f\n", n, t, t / f, m, m / g }'
done

verdict() {  # name, measured ratio, comparison, target
  awk -v n="$1" -v r="$2" -v c="$3" -v t="$4" \
    'BEGIN { ok = (c == "<=") ? r <= t : r >= t; printf "%-40s %8.2f  target %s %s  %s\n", n, r, c, t, ok ? "met" : "MISSED" }'
}
echo
verdict "curvetta time / floor time" "$(awk -v a="${median_ms[curvetta]}" -v b="${median_ms[floor]}" 'BEGIN { print a / b }')" "<=" 1.5
verdict "curvetta peak memory / floor's" "$(awk -v a="${peak_kb[curvetta]}" -v b="${peak_kb[floor]}" 'BEGIN { print a / b }')" "<=" 1.5
[[ -n "${median_ms[gnuplot]:-}" ]] &&
  verdict "gnuplot time / curvetta time" "$(awk -v a="${median_ms[gnuplot]}" -v b="${median_ms[curvetta]}" 'BEGIN { print a / b }')" ">=" 3
[[ -n "${median_ms[matplotlib]:-}" ]] &&
  verdict "matplotlib time / curvetta time" "$(awk -v a="${median_ms[matplotlib]}" -v b="${median_ms[curvetta]}" 'BEGIN { print a / b }')" ">=" 30
exit 0
