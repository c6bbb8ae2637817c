#!/usr/bin/env bash
# Builds the sample SQLite database from readings.sql (the same readings as readings.csv
# and as `curvetta demo`), replacing the file if it exists.
# usage: examples/make-readings-db.sh [FILE]   (default: out/readings.sqlite)
set -euo pipefail
target=${1:-out/readings.sqlite}
command -v sqlite3 >/dev/null || { echo "make-readings-db: sqlite3 is needed (Debian package sqlite3)" >&2; exit 1; }
mkdir -p "$(dirname "$target")"
# Built beside the target and renamed into place, so a failed build leaves no half file.
partial=$(mktemp "$target.XXXXXX")
trap 'rm -f "$partial"' EXIT
sqlite3 -bail "$partial" <"$(dirname "$0")/readings.sql"
mv -f "$partial" "$target"
trap - EXIT
echo "wrote $target"
