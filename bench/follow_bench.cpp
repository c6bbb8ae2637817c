// Following a growing SQLite table of 10^6 rows with an index on x: one poll that reads the
// rows appended since the last, against the whole read a follower starts with.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "host/following/query_follower.h"
#include "platform/component/host/object_creation.h"
#include "tessil/curvetta.h"

namespace {

using namespace tessil;
using namespace std::chrono_literals;

constexpr int64_t kRows = 1'000'000;

struct Table {
  Table() {
    std::filesystem::remove(path);
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode = WAL; CREATE TABLE t (x INTEGER, y REAL); CREATE INDEX t_x ON t (x)",
                 nullptr, nullptr, nullptr);
    append(kRows);
  }
  ~Table() {
    sqlite3_close(db);
    std::filesystem::remove(path);
  }
  void append(int64_t rows) {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?, ?)", -1, &insert, nullptr);
    for (int64_t i = 0; i < rows; ++i, ++next) {
      sqlite3_bind_int64(insert, 1, next * 1000);
      sqlite3_bind_double(insert, 2, std::sin(static_cast<double>(next) * 1e-4) * 100 + static_cast<double>(next % 17));
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  std::string path = (std::filesystem::temp_directory_path() / "tessil_follow_bench.db").string();
  sqlite3* db = nullptr;
  int64_t next = 0;
};

struct Chart {
  Chart() : control(platform::createObject(TESSIL_LIBRARY_FILE, kCurvettaClassId)) {
    control.resize(6495, 4710);
    control.show();
  }
  host::ChartControl control;
};

host::FollowedQuery query(const Table& table) {
  return {.query = {plot::ViewQuery::Source::SQLite, table.path, "SELECT x, y FROM t"}, .reduce = true};
}

// The whole read, reduced in our registered pass, as a follower starts.
void BM_FollowStart(benchmark::State& state) {
  Table table;
  Chart chart;
  for (auto _ : state) {
    host::QueryFollower follower(query(table), 0ms);
    benchmark::DoNotOptimize(follower.start(chart.control));
  }
}
BENCHMARK(BM_FollowStart)->Unit(benchmark::kMillisecond)->Iterations(3);

// A poll after `rows` more rows (the appending is not timed): the bounded read, the points
// kept reduced again and drawn.
void BM_FollowPoll(benchmark::State& state) {
  Table table;
  Chart chart;
  host::QueryFollower follower(query(table), 0ms);
  follower.start(chart.control);
  const uint64_t readBefore = follower.rowsRead();
  std::size_t mostKept = 0;
  for (auto _ : state) {
    state.PauseTiming();
    table.append(state.range(0));
    state.ResumeTiming();
    benchmark::DoNotOptimize(follower.poll(chart.control));
    mostKept = std::max(mostKept, follower.keptPoints());
  }
  state.counters["rows read a poll"] =
      static_cast<double>(follower.rowsRead() - readBefore) / static_cast<double>(state.iterations());
  state.counters["most points kept"] = static_cast<double>(mostKept);
}
BENCHMARK(BM_FollowPoll)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
