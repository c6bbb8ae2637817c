// drawFromRecordset over 1,000 and 32,767 records from memory, an SQLite file and a
// PostgreSQL server: time per call against one plain SQLite scan of the same query, the
// peak heap of opening and drawing, and the server round trips per call.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench/heap_peak.h"
#include "control/curvetta_control.h"
#include "platform/recordsets/memory_recordset.h"
#include "platform/recordsets/postgres_recordset.h"
#include "platform/recordsets/sqlite_recordset.h"

namespace {

using namespace tessil;
using Clock = std::chrono::steady_clock;

// Records (x, y) with x = 1000 i and y = i % 97, stored in x order, so that the query needs
// no sort of its own.
constexpr char kSqliteQuery[] = "SELECT x, y FROM points";

class NoMessages : public platform::MessageBoxService {
 public:
  int32_t show(std::u16string_view, int32_t, std::u16string_view) override { return platform::kMessageBoxOk; }
};

control::Curvetta& sharedControl() {
  static NoMessages messages;
  control::HostServices services;
  services.messageBox = &messages;
  services.decimalSeparator = u'.';
  static control::Curvetta control(services);
  return control;
}

// The SQLite files of this run, in a folder removed when the program ends.
class SqliteFiles {
 public:
  SqliteFiles() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tessil-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
    folder_ = pattern;
  }
  ~SqliteFiles() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  const std::string& path(int32_t rows) {
    auto found = paths_.find(rows);
    if (found != paths_.end()) return found->second;
    const std::string path = (folder_ / ("points-" + std::to_string(rows) + ".db")).string();
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    const std::string sql =
        "CREATE TABLE points (x INTEGER, y REAL);"
        "WITH RECURSIVE g(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM g WHERE i + 1 < " +
        std::to_string(rows) + ") INSERT INTO points SELECT i * 1000, i % 97 FROM g;";
    char* error = nullptr;
    const int status = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    sqlite3_free(error);
    sqlite3_close(db);
    if (status != SQLITE_OK) throw std::runtime_error("cannot write " + path);
    return paths_.emplace(rows, path).first->second;
  }

 private:
  std::filesystem::path folder_;
  std::map<int32_t, std::string> paths_;
};

SqliteFiles& sqliteFiles() {
  static SqliteFiles files;
  return files;
}

// The tables on the server, in a schema of this run dropped when the program ends.
class PostgresTables {
 public:
  explicit PostgresTables(std::string server) : server_(std::move(server)), connection_(PQconnectdb(server_.c_str())) {
    schema_ = "bench_" + std::to_string(::getpid());
    run("CREATE SCHEMA " + schema_);
  }
  ~PostgresTables() {
    run("DROP SCHEMA " + schema_ + " CASCADE");
    PQfinish(connection_);
  }

  const std::string& server() const { return server_; }
  std::string query(int32_t rows) {
    const std::string table = schema_ + ".points_" + std::to_string(rows);
    if (made_.emplace(rows, true).second)
      run("CREATE TABLE " + table + " AS SELECT i * 1000 AS x, (i % 97)::float8 AS y FROM generate_series(0, " +
          std::to_string(rows - 1) + ") AS g(i)");
    return "SELECT x, y FROM " + table + " ORDER BY x";
  }

 private:
  void run(const std::string& sql) {
    PGresult* result = PQexec(connection_, sql.c_str());
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
    PQclear(result);
    if (!ok) throw std::runtime_error(PQerrorMessage(connection_));
  }

  std::string server_;
  pg_conn* connection_;
  std::string schema_;
  std::map<int32_t, bool> made_;
};

PostgresTables* postgresTables() {
  const char* server = std::getenv("TESSIL_TEST_POSTGRES");
  if (server == nullptr || *server == '\0') return nullptr;
  static PostgresTables tables(server);
  return &tables;
}

// The most heap in use at once, beyond what was in use before, while a recordset of
// `rows` records is opened, drawn once and closed.
int64_t peakOfOneDraw(const std::function<platform::RecordsetRef(int32_t)>& open, int32_t rows) {
  auto& control = sharedControl();
  control.drawFromRecordset(open(rows), 1);  // settles the control's own buffers
  const auto before = bench::heapInUse();
  bench::resetHeapPeak();
  control.drawFromRecordset(open(rows), 1);
  return bench::heapPeak() - before;
}

void reportMemory(benchmark::State& state, const std::function<platform::RecordsetRef(int32_t)>& open) {
  const auto rows = static_cast<int32_t>(state.range(0));
  const auto peak = peakOfOneDraw(open, rows);
  state.counters["peak_heap_KiB"] = static_cast<double>(peak) / 1024;
  state.counters["peak_growth_from_1000_KiB"] = static_cast<double>(peak - peakOfOneDraw(open, 1000)) / 1024;
}

// Seconds per call of the loop, measured around it.
template <typename Call>
double timeCalls(benchmark::State& state, Call call) {
  const auto start = Clock::now();
  for (auto _ : state) call();
  return std::chrono::duration<double>(Clock::now() - start).count() / static_cast<double>(state.iterations());
}

// One plain scan of the query: step through every row and read both columns. The
// statement is prepared once, as the recordset's is; the fastest of many runs counts.
// `flags` add to read-only opening (the recordset opens without the library's mutexes).
double plainSqliteScanSeconds(const std::string& path, int flags) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | flags, nullptr);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, kSqliteQuery, -1, &statement, nullptr);
  double best = 1e9;
  double sum = 0;
  for (int run = 0; run < 200; ++run) {
    const auto start = Clock::now();
    sqlite3_reset(statement);
    while (sqlite3_step(statement) == SQLITE_ROW)
      sum += sqlite3_column_double(statement, 0) + sqlite3_column_double(statement, 1);
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  benchmark::DoNotOptimize(sum);
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return best;
}

void BM_DrawFromRecordset_Memory(benchmark::State& state) {
  const auto open = [](int32_t rows) {
    std::vector<platform::MemoryRecordset::Row> records;
    records.reserve(static_cast<std::size_t>(rows));
    for (int32_t i = 0; i < rows; ++i)
      records.push_back({platform::Variant::longInteger(i * 1000), platform::Variant::real(i % 97)});
    return std::make_shared<platform::MemoryRecordset>(2, std::move(records));
  };
  const auto records = open(static_cast<int32_t>(state.range(0)));
  auto& control = sharedControl();
  timeCalls(state, [&] { control.drawFromRecordset(records, 1); });
}

void BM_PlainScan_Sqlite(benchmark::State& state) {
  const std::string& path = sqliteFiles().path(static_cast<int32_t>(state.range(0)));
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, kSqliteQuery, -1, &statement, nullptr);
  for (auto _ : state) {
    sqlite3_reset(statement);
    double sum = 0;
    while (sqlite3_step(statement) == SQLITE_ROW)
      sum += sqlite3_column_double(statement, 0) + sqlite3_column_double(statement, 1);
    benchmark::DoNotOptimize(sum);
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
}

void BM_DrawFromRecordset_Sqlite(benchmark::State& state) {
  const auto open = [](int32_t rows) {
    return std::make_shared<platform::SqliteRecordset>(sqliteFiles().path(rows), kSqliteQuery);
  };
  const auto rows = static_cast<int32_t>(state.range(0));
  const auto records = open(rows);
  auto& control = sharedControl();
  const double perCall = timeCalls(state, [&] { control.drawFromRecordset(records, 1); });
  const double scan = plainSqliteScanSeconds(sqliteFiles().path(rows), 0);
  const double scanWithoutMutexes = plainSqliteScanSeconds(sqliteFiles().path(rows), SQLITE_OPEN_NOMUTEX);
  state.counters["plain_scan_us"] = scan * 1e6;
  state.counters["times_plain_scan"] = perCall / scan;
  state.counters["times_plain_scan_nomutex"] = perCall / scanWithoutMutexes;
  reportMemory(state, open);
}

void BM_DrawFromRecordset_Postgres(benchmark::State& state) {
  PostgresTables* tables = postgresTables();
  if (tables == nullptr) {
    state.SkipWithError("no PostgreSQL server: TESSIL_TEST_POSTGRES is not set (scripts/bench starts one)");
    return;
  }
  const auto open = [tables](int32_t rows) {
    return std::make_shared<platform::PostgresRecordset>(tables->server(), tables->query(rows));
  };
  const auto records = open(static_cast<int32_t>(state.range(0)));
  auto& control = sharedControl();
  const auto tripsBefore = records->roundTrips();
  timeCalls(state, [&] { control.drawFromRecordset(records, 1); });
  state.counters["round_trips_per_call"] =
      static_cast<double>(records->roundTrips() - tripsBefore) / static_cast<double>(state.iterations());
  reportMemory(state, open);
}

BENCHMARK(BM_DrawFromRecordset_Memory)->Arg(1000)->Arg(32767)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainScan_Sqlite)->Arg(1000)->Arg(32767)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawFromRecordset_Sqlite)->Arg(1000)->Arg(32767)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawFromRecordset_Postgres)->Arg(1000)->Arg(32767)->Unit(benchmark::kMillisecond);

}  // namespace
