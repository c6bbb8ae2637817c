#!/usr/bin/env bash
# The reduction to the plot's pixel columns, whole processes against the peers in one run:
#   1. 32,767 points: curvetta query --sqlite against curvetta table on the same points
#      (target: at most 1.2x);
#   2. ROWS rows (default 10,000,000): curvetta query --reduce on SQLite against SQLite's own
#      scan of the query (SELECT min(x), max(x), min(y), max(y) FROM (query)), and on the
#      PostgreSQL server scripts/bench starts against the server's own scan in the same
#      form (targets: at most 1.5x);
#   3. PEER_ROWS rows (default 1,000,000) from the server: curvetta query --reduce against
#      psql COPY into gnuplot and a psycopg2 + matplotlib script (target: 10x faster);
#   4. peak resident memory of curvetta query --reduce at 10^5, 10^6 and ROWS rows (target:
#      under 30 MiB, flat).
# Each figure is the median of RUNS runs (default 5) under hyperfine. With BASELINE_DIR (a
# build folder of an earlier version), the PostgreSQL figures of its curvetta come too.
# usage: [BUILD_DIR=build] [BASELINE_DIR=dir] [ROWS=N] [PEER_ROWS=N] [RUNS=N] bench/reduce_compare.sh
# Needs sqlite3, psql, gnuplot, hyperfine, /usr/bin/time, python3-psycopg2 and
# python3-matplotlib; says which are missing. Expects a built tree and TESSIL_TEST_POSTGRES
# (scripts/bench provides both).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD_DIR:-build}
curvetta=$build/bin/curvetta
rows=${ROWS:-10000000}
peerRows=${PEER_ROWS:-1000000}
runs=${RUNS:-5}
python=/usr/bin/python3
[[ -x "$curvetta" ]] || { echo "reduce_compare: build first (scripts/build)" >&2; exit 1; }
missing=()
for tool in sqlite3 psql gnuplot hyperfine /usr/bin/time; do command -v "$tool" >/dev/null || missing+=("$tool"); done
"$python" -c 'import psycopg2, matplotlib' 2>/dev/null || missing+=("python3-psycopg2 python3-matplotlib")
[[ ${#missing[@]} -eq 0 ]] || { echo "reduce_compare: missing ${missing[*]}" >&2; exit 1; }
[[ -n "${TESSIL_TEST_POSTGRES:-}" ]] || { echo "reduce_compare: run under scripts/with-postgres" >&2; exit 1; }
server=$TESSIL_TEST_POSTGRES

work=$(mktemp -d "${TMPDIR:-/tmp}/tessil-reduce.XXXXXX")
trap 'rm -rf "$work"; psql -q "$server" -c "DROP SCHEMA IF EXISTS reduce_bench CASCADE" >/dev/null 2>&1 || true' EXIT
export TESSIL_REGISTRY="$work/registry.json"

# The median of a hyperfine run of one command, in seconds.
median() {
  hyperfine --style none --warmup 1 --runs "$runs" --export-json "$work/time.json" "$1" >/dev/null 2>&1
  "$python" -c 'import json, sys; print("%.4f" % json.load(open(sys.argv[1]))["results"][0]["median"])' "$work/time.json"
}
peak() { /usr/bin/time -f %M bash -c "$1" 2>&1 >/dev/null | tail -1; }
ratio() { "$python" -c 'import sys; print("%.2f" % (float(sys.argv[1]) / float(sys.argv[2])))' "$1" "$2"; }

# A day of a reading a second, and more: a slow wave with noise, x in thousandths.
sqliteTable() {
  sqlite3 "$1" "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;
    CREATE TABLE readings (t INTEGER PRIMARY KEY, v REAL);
    WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i < $2 - 1)
    INSERT INTO readings SELECT i * 1000, 50 * sin(i / 50000.0) + (abs(random()) % 1000) / 200.0 FROM c;" >/dev/null
}
serverTable() {
  psql -q "$server" -v ON_ERROR_STOP=1 -c "CREATE SCHEMA IF NOT EXISTS reduce_bench;
    CREATE TABLE reduce_bench.$1 AS SELECT g::bigint * 1000 AS t, 50 * sin(g / 50000.0) + random() * 5 AS v
      FROM generate_series(0, $2 - 1) g;
    ALTER TABLE reduce_bench.$1 ADD PRIMARY KEY (t);" >/dev/null
  psql -q "$server" -c "VACUUM ANALYZE reduce_bench.$1" >/dev/null
}

echo "-- 32,767 points: query --sqlite against table"
sqliteTable "$work/small.db" 32767
sqlite3 -csv "$work/small.db" "SELECT t / 1000.0, v FROM readings ORDER BY t" >"$work/small.csv"
table=$(median "$curvetta table $work/small.csv -o $work/t.bmp")
query=$(median "$curvetta query --sqlite $work/small.db --sql 'SELECT t, v FROM readings ORDER BY t' -o $work/q.bmp")
echo "table ${table}s  query ${query}s  ratio $(ratio "$query" "$table") (target <= 1.2)"

sql="SELECT t, v FROM readings ORDER BY t"
echo "-- $rows rows: query --reduce against the database's own scan of the query"
sqliteTable "$work/large.db" "$rows"
own=$(median "sqlite3 $work/large.db 'SELECT min(t), max(t), min(v), max(v) FROM ($sql)'")
ours=$(median "$curvetta query --sqlite $work/large.db --sql '$sql' --reduce -o $work/r.bmp")
echo "SQLite: own scan ${own}s  query --reduce ${ours}s  ratio $(ratio "$ours" "$own") (target <= 1.5)"
serverTable large "$rows"
serverSql="SELECT t, v FROM reduce_bench.large ORDER BY t"
own=$(median "psql -qAt '$server' -c 'SELECT min(t), max(t), min(v), max(v) FROM ($serverSql) q'")
ours=$(median "$curvetta query --postgresql '$server' --sql '$serverSql' --reduce -o $work/p.bmp")
echo "PostgreSQL: own scan ${own}s  query --reduce ${ours}s  ratio $(ratio "$ours" "$own") (target <= 1.5)"
baseline() {
  [[ -n "${BASELINE_DIR:-}" ]] || return 0
  local before
  before=$(median "$BASELINE_DIR/bin/curvetta query --postgresql '$server' --sql '$1' --reduce -o $work/b.bmp")
  echo "  baseline $BASELINE_DIR: query --reduce ${before}s ($(ratio "$before" "$2")x this build's time)"
}
baseline "$serverSql" "$ours"

echo "-- $peerRows rows from the server: query --reduce against psql | gnuplot and psycopg2 + matplotlib"
serverTable peers "$peerRows"
peerSql="SELECT t, v FROM reduce_bench.peers ORDER BY t"
cat >"$work/plot.py" <<PYTHON
import sys
import matplotlib
matplotlib.use("Agg")
import matplotlib.pyplot as plt
import psycopg2
with psycopg2.connect(sys.argv[1]) as connection, connection.cursor() as cursor:
    cursor.execute("$peerSql")
    rows = cursor.fetchall()
figure = plt.figure(figsize=(3.68, 2.2), dpi=100)
plt.plot([t / 1000 for t, _ in rows], [v for _, v in rows], linewidth=1)
figure.savefig("$work/matplotlib.png")
PYTHON
ours=$(median "$curvetta query --postgresql '$server' --sql '$peerSql' --reduce -o $work/peers.bmp")
gnuplot=$(median "psql -qAt '$server' -c 'COPY (SELECT t / 1000.0, v FROM reduce_bench.peers ORDER BY t) TO STDOUT' | gnuplot -e \"set terminal png size 368,220; set output '$work/gnuplot.png'; plot '-' using 1:2 with lines notitle\"")
matplotlib=$(median "$python $work/plot.py '$server'")
echo "query --reduce ${ours}s  psql | gnuplot ${gnuplot}s ($(ratio "$gnuplot" "$ours")x)  psycopg2 + matplotlib ${matplotlib}s ($(ratio "$matplotlib" "$ours")x) (target >= 10x)"
baseline "$peerSql" "$ours"

echo "-- peak resident memory of query --reduce (KiB; target under 30720, flat)"
for n in 100000 1000000; do
  sqliteTable "$work/m$n.db" "$n"
  serverTable m$n "$n"
done
for n in 100000 1000000 "$rows"; do
  db=$work/m$n.db
  [[ $n == "$rows" ]] && db=$work/large.db
  tableName=m$n
  [[ $n == "$rows" ]] && tableName=large
  echo "$n rows: SQLite $(peak "$curvetta query --sqlite $db --sql 'SELECT t, v FROM readings ORDER BY t' --reduce -o $work/m.bmp")" \
       " PostgreSQL $(peak "$curvetta query --postgresql '$server' --sql 'SELECT t, v FROM reduce_bench.$tableName ORDER BY t' --reduce -o $work/m.bmp")"
done
