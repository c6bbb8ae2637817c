// From a view change to the new picture of a reduced query through the typed API (a
// ViewReader's read, then showView), for the whole table and a zoom to 1 % of it, against the
// database's own grouped aggregate of the same columns; for bench/view_read_compare.sh.
//
// usage: view_read_timing ours|peer sqlite FILE|postgresql CONNINFO TABLE ROWS REPEATS
// The table holds (t, v), t in thousandths from 0 to ROWS - 1 seconds. "ours" prints the
// median of REPEATS reads and draws of each view and the first picture; "peer" the median of
// the database's own aggregate grouped by the same pixel columns of the whole view.
#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tessil/chart.h"

namespace {

using Clock = std::chrono::steady_clock;

double medianMs(int repeats, const std::function<void()>& run) {
  std::vector<double> times;
  for (int i = 0; i < repeats; ++i) {
    const auto start = Clock::now();
    run();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// The pixel column of a row as the view's statement groups it on PostgreSQL, and in the
// nearest SQLite has (no single precision there).
// The view's mapping on a surface 368 pixels (15 scale units each) wide: place = (x - origin) * scale.
struct Mapping {
  double origin;
  double scale;
};

std::string columnExpression(bool postgres, const Mapping& columns) {
  char text[512];
  if (postgres)
    std::snprintf(text, sizeof text,
                  "floor(((((t::float8 / 1000) - '%.17g'::float8) * '%.17g'::float8 + '6'::float8) - "
                  "'6'::float8)::float4::float8 / '15'::float8)",
                  columns.origin, columns.scale);
  else
    std::snprintf(text, sizeof text, "CAST(((t / 1000.0 - %.17g) * %.17g) / 15 AS INTEGER)", columns.origin,
                  columns.scale);
  return text;
}

int ours(bool postgres, const std::string& location, const std::string& table, double rows, int repeats) {
  const std::string sql = "SELECT t, v FROM " + table;
  tessil::Chart chart{tessil::Library{TESSIL_LIBRARY_FILE}};
  const tessil::View whole{0, rows - 1, -60, 60};
  const tessil::View zoom{rows * 0.42, rows * 0.43, -60, 60};
  chart.setView(whole);
  const auto first = Clock::now();
  if (postgres)
    chart.drawFromRecordset(tessil::PostgresQuery{location, sql, true}, 1);
  else
    chart.drawFromRecordset(tessil::SqliteQuery{location, sql, true}, 1);
  const double firstMs = std::chrono::duration<double, std::milli>(Clock::now() - first).count();
  const std::unique_ptr<tessil::ViewReader> reader = chart.viewReader();
  const auto step = [&](const tessil::View& view) {
    return medianMs(repeats, [&] { chart.showView(view, reader->read(view, reader->pixelWidth())); });
  };
  const double zoomMs = step(zoom);
  const double wholeMs = step(whole);
  std::printf("first %.2f ms\nzoom %.2f ms\nwhole %.2f ms\n", firstMs, zoomMs, wholeMs);
  return 0;
}

int peer(bool postgres, const std::string& location, const std::string& table, double rows, int repeats) {
  const Mapping columns{0, 368 * 15.0 / (rows - 1)};
  const std::string sql =
      "SELECT min(t), max(t), min(v), max(v) FROM " + table + " GROUP BY " + columnExpression(postgres, columns);
  double ms = 0;
  if (postgres) {
    PGconn* connection = PQconnectdb(location.c_str());
    if (PQstatus(connection) != CONNECTION_OK) return std::fprintf(stderr, "%s", PQerrorMessage(connection)), 1;
    ms = medianMs(repeats, [&] { PQclear(PQexec(connection, sql.c_str())); });
    PQfinish(connection);
  } else {
    sqlite3* db = nullptr;
    sqlite3_open_v2(location.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    ms = medianMs(repeats, [&] {
      sqlite3_stmt* statement = nullptr;
      sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
      while (sqlite3_step(statement) == SQLITE_ROW) {
      }
      sqlite3_finalize(statement);
    });
    sqlite3_close(db);
  }
  std::printf("aggregate %.2f ms\n", ms);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: %s ours|peer sqlite FILE|postgresql CONNINFO TABLE ROWS REPEATS\n", argv[0]);
    return 2;
  }
  const std::string mode = argv[1];
  const bool postgres = std::string(argv[2]) == "postgresql";
  const double rows = std::atof(argv[5]);
  const int repeats = std::max(1, std::atoi(argv[6]));
  try {
    return mode == "peer" ? peer(postgres, argv[3], argv[4], rows, repeats)
                          : ours(postgres, argv[3], argv[4], rows, repeats);
  } catch (const tessil::Error& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
}
