#!/usr/bin/env bash
# One series against three of 32,767 points each, drawn by `curvetta table` into a BMP and
# a PNG snapshot, whole processes, alternating, best of N runs each.
# usage: bench/series_compare.sh [RUNS]   (default 15)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-15}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TESSIL_REGISTRY=$work/registry.json XDG_CACHE_HOME=$work/cache
python3 - "$work/three.csv" <<'PY'
import math, sys
with open(sys.argv[1], "w") as out:
    out.write("x,a,b,c\n")
    for i in range(32767):
        out.write(f"{i},{math.sin(i / 900):.6f},{math.cos(i / 700) + 2:.6f},{math.sin(i / 300) * 0.5 + 4:.6f}\n")
PY
best() {
  local least=""
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s%N)
    build/bin/curvetta table "$work/three.csv" "$@" -o "$work/t.bmp" --snapshot "$work/t.png" >/dev/null
    end=$(date +%s%N)
    local took=$(((end - start) / 1000))
    [[ -z $least || $took -lt $least ]] && least=$took
  done
  echo "$least"
}
build/bin/curvetta table "$work/three.csv" -o "$work/t.bmp" >/dev/null  # registers, fills the caches
one=$(best --col 1)
three=$(best --col 1,2,3)
echo "one series:    $one us"
echo "three series:  $three us"
python3 -c "print(f'ratio: {$three / $one:.2f}x')"
