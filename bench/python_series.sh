#!/usr/bin/env bash
# Three labelled series of 32,767 points against one through tessil.Chart, in one warm Python process.
set -euo pipefail
cd "$(dirname "$0")/.."
[[ -d build/python/tessil ]] || { echo "python_series: build/python/tessil is missing (scripts/build)" >&2; exit 1; }
registry=$(mktemp -d)
trap 'rm -rf "$registry"' EXIT
TESSIL_REGISTRY=$registry/registry.json PYTHONPATH=build/python /usr/bin/python3 bench/python_series_bench.py "$@"
