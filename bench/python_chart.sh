#!/usr/bin/env bash
# tessil.Chart against matplotlib on the same 32,767 points, in one warm Python process.
set -euo pipefail
cd "$(dirname "$0")/.."
[[ -d build/python/tessil ]] || { echo "python_chart: build/python/tessil is missing (scripts/build)" >&2; exit 1; }
TESSIL_REGISTRY=$(mktemp -d)/registry.json PYTHONPATH=build/python /usr/bin/python3 bench/python_chart_bench.py
