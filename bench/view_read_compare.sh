#!/usr/bin/env bash
# A reduced query explored view by view, against the database's own grouped aggregate in the
# same run: for each of 10^6 and ROWS rows (default 10,000,000), on SQLite (t INTEGER PRIMARY
# KEY, so an index on x) and on the PostgreSQL server scripts/bench starts (a primary key on
# t), the first picture of the whole view, a zoom to 1 % and the whole view again, each from
# the view change to the new picture (ViewReader::read, then Chart::showView); the database's
# own SELECT min(t), max(t), min(v), max(v) ... GROUP BY the same pixel columns; and the
# client's peak resident memory. Targets: SQLite 1 % zoom at most 30 ms, the whole view at
# most 1.3x the own aggregate; PostgreSQL the whole view at most 1.3x, the 1 % zoom at most
# 50 ms; the client under 30 MiB.
# usage: [BUILD_DIR=build] [ROWS=N] [REPEATS=N] bench/view_read_compare.sh
# Needs sqlite3, psql and /usr/bin/time; expects a built tree and TESSIL_TEST_POSTGRES.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD_DIR:-build}
timing=$build/bin/view_read_timing
rows=${ROWS:-10000000}
repeats=${REPEATS:-5}
[[ -x "$timing" ]] || { echo "view_read_compare: build first" >&2; exit 1; }
[[ -n "${TESSIL_TEST_POSTGRES:-}" ]] || { echo "view_read_compare: run under scripts/with-postgres" >&2; exit 1; }
server=$TESSIL_TEST_POSTGRES

work=$(mktemp -d "${TMPDIR:-/tmp}/tessil-view-read.XXXXXX")
trap 'rm -rf "$work"; psql -q "$server" -c "DROP SCHEMA IF EXISTS view_bench CASCADE" >/dev/null 2>&1 || true' EXIT
export TESSIL_REGISTRY="$work/registry.json"

peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }

for count in 1000000 "$rows"; do
  db=$work/readings-$count.db
  sqlite3 "$db" "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;
    CREATE TABLE readings (t INTEGER PRIMARY KEY, v REAL);
    WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i < $count - 1)
    INSERT INTO readings SELECT i * 1000, 50 * sin(i / 50000.0) + (abs(random()) % 1000) / 200.0 FROM c;" >/dev/null
  psql -q "$server" -v ON_ERROR_STOP=1 -c "CREATE SCHEMA IF NOT EXISTS view_bench;
    CREATE TABLE view_bench.r$count AS SELECT g::bigint * 1000 AS t, 50 * sin(g / 50000.0) + random() * 5 AS v
      FROM generate_series(0, $count - 1) g;
    ALTER TABLE view_bench.r$count ADD PRIMARY KEY (t);" >/dev/null
  psql -q "$server" -c "VACUUM ANALYZE view_bench.r$count" >/dev/null
  echo "== $count rows, SQLite"
  "$timing" ours sqlite "$db" readings "$count" "$repeats"
  "$timing" peer sqlite "$db" readings "$count" "$repeats"
  echo "client peak $(peak "$timing" ours sqlite "$db" readings "$count" 1) KiB"
  echo "== $count rows, PostgreSQL"
  "$timing" ours postgresql "$server" "view_bench.r$count" "$count" "$repeats"
  "$timing" peer postgresql "$server" "view_bench.r$count" "$count" "$repeats"
  echo "client peak $(peak "$timing" ours postgresql "$server" "view_bench.r$count" "$count" 1) KiB"
  rm -f "$db"
  psql -q "$server" -c "DROP TABLE view_bench.r$count" >/dev/null
done
