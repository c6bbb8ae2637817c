// The hover's nearest point among a series' kept points, and the reduction for a view of an
// indexed SQLite table: the whole table and a zoom to 1 % of it, against SQLite's own
// grouped aggregate of the same columns.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "control/nearest_point_index.h"
#include "reduce/view_reduction.h"
#include "reduce/view_statement.h"

namespace {

using namespace tessil;

void BM_NearestPoint(benchmark::State& state) {
  control::NearestPointIndex index(368);
  std::mt19937 random(3);
  std::uniform_real_distribution<double> y(0, 220);
  const auto count = static_cast<int32_t>(state.range(0));
  for (int32_t i = 0; i < count; ++i) index.add({368.0 * i / count, y(random), 0, static_cast<uint32_t>(i)});
  index.nearest(0, 0);  // the index is built on the first question
  std::uniform_real_distribution<double> qx(0, 368);
  for (auto _ : state) benchmark::DoNotOptimize(index.nearest(qx(random), y(random)));
}
BENCHMARK(BM_NearestPoint)->Arg(32767)->Unit(benchmark::kMicrosecond);

constexpr int64_t kRows = 1'000'000;
constexpr int32_t kPixels = 368;

const std::string& table() {
  static const std::string path = [] {
    const std::string file = (std::filesystem::temp_directory_path() / "tessil_view_bench.db").string();
    std::filesystem::remove(file);
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; CREATE TABLE t (x REAL, y REAL); BEGIN",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?, ?)", -1, &insert, nullptr);
    for (int64_t i = 0; i < kRows; ++i) {
      sqlite3_bind_double(insert, 1, static_cast<double>(i));
      sqlite3_bind_double(insert, 2, std::sin(static_cast<double>(i) * 1e-4) * 100 + static_cast<double>(i % 17));
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT; CREATE INDEX t_x ON t (x)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return file;
  }();
  return path;
}

// From the view to the rows kept for its picture: the view's statement stepped through, each
// row into the reduction as it comes.
void reduceView(benchmark::State& state, double from, double to) {
  const plot::ViewColumns columns(from, to, false, kPixels * 15.0, kPixels);
  const plot::ViewStatement statement =
      plot::viewStatement(plot::ViewDialect::SQLite, "SELECT x, y FROM t", "x", "y", columns);
  sqlite3* db = nullptr;
  sqlite3_open_v2(table().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  for (auto _ : state) {
    sqlite3_stmt* rows = nullptr;
    sqlite3_prepare_v2(db, statement.sql.c_str(), -1, &rows, nullptr);
    plot::ViewReduction reduction(columns);
    while (sqlite3_step(rows) == SQLITE_ROW)
      reduction.add(sqlite3_column_double(rows, 0), sqlite3_column_double(rows, 1));
    sqlite3_finalize(rows);
    benchmark::DoNotOptimize(reduction.points());
  }
  sqlite3_close(db);
}

void BM_ViewSqliteWhole(benchmark::State& state) { reduceView(state, 0, kRows - 1); }
void BM_ViewSqliteOnePercent(benchmark::State& state) { reduceView(state, kRows * 0.42, kRows * 0.43); }

// SQLite's own grouped aggregate over the same columns, the whole table.
void BM_SqliteGroupedAggregate(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open(table().c_str(), &db);
  char sql[256];
  std::snprintf(sql, sizeof sql, "SELECT min(x), max(x), min(y), max(y) FROM t GROUP BY CAST(x * %.17g AS INTEGER)",
                kPixels / static_cast<double>(kRows));
  for (auto _ : state) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    int groups = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) ++groups;
    sqlite3_finalize(statement);
    benchmark::DoNotOptimize(groups);
  }
  sqlite3_close(db);
}

BENCHMARK(BM_ViewSqliteWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewSqliteOnePercent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteGroupedAggregate)->Unit(benchmark::kMillisecond);

}  // namespace
