// A large table explored in process through the typed API: the first picture of a query
// drawn with reduce on, then from a view change to the new picture (setView reads the query
// again for the view, reduced by the database) for the whole data and for zooms to 1 % of
// it, each run in turn with the database's own grouped aggregate of the same pixel columns. Run by
// scripts/bench-explore; prints one line a measure: its name, then the median, least and most milliseconds over the
// runs. usage: explore_bench (sqlite FILE | postgresql CONNINFO) QUERY XFIELD YFIELD TABLE RUNS
#include <libpq-fe.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/elements/element.h"
#include "reduce/view_columns.h"
#include "tessil/chart.h"

namespace {

using namespace tessil;

// The plot surface of a chart at its design size.
constexpr int32_t kPixels = 368;
constexpr double kSurfaceWidth = kPixels * platform::kTwipsPerPixel;

struct Options {
  bool postgres = false;
  std::string location, query, xField, yField, table;
  int runs = 5;
};

double milliseconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// The connection the own aggregates run on, one for the whole run.
struct Server {
  explicit Server(const std::string& conninfo) : connection(PQconnectdb(conninfo.c_str())) {
    if (PQstatus(connection) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(connection));
  }
  ~Server() { PQfinish(connection); }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  std::unique_ptr<PGresult, void (*)(PGresult*)> run(const std::string& sql) const {
    std::unique_ptr<PGresult, void (*)(PGresult*)> result(PQexec(connection, sql.c_str()), PQclear);
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK) throw std::runtime_error(PQerrorMessage(connection));
    return result;
  }
  PGconn* connection;
};

struct Database {
  explicit Database(const Options& options) {
    if (options.postgres) {
      server = std::make_unique<Server>(options.location);
      return;
    }
    if (sqlite3_open_v2(options.location.c_str(), &file, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
      throw std::runtime_error(options.location + ": " + sqlite3_errmsg(file));
  }
  ~Database() { sqlite3_close_v2(file); }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Every row of `sql`, its fields as numbers, handed to `row` in order.
  void each(const std::string& sql, const std::function<void(const std::vector<double>&)>& row) const {
    std::vector<double> fields;
    if (server) {
      auto result = server->run(sql);
      fields.resize(static_cast<std::size_t>(PQnfields(result.get())));
      for (int r = 0; r < PQntuples(result.get()); ++r) {
        for (std::size_t f = 0; f < fields.size(); ++f)
          fields[f] = std::strtod(PQgetvalue(result.get(), r, static_cast<int>(f)), nullptr);
        row(fields);
      }
      return;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(file, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
      throw std::runtime_error(sqlite3_errmsg(file));
    fields.resize(static_cast<std::size_t>(sqlite3_column_count(statement)));
    while (sqlite3_step(statement) == SQLITE_ROW) {
      for (std::size_t f = 0; f < fields.size(); ++f) fields[f] = sqlite3_column_double(statement, static_cast<int>(f));
      row(fields);
    }
    sqlite3_finalize(statement);
  }

  sqlite3* file = nullptr;
  std::unique_ptr<Server> server;
};

// The query drawn by a new chart with reduce on, as a first picture: the whole query reduced
// to the pixel columns of its own extents, then painted.
void firstPicture(const Options& options, Chart& chart) {
  if (options.postgres)
    chart.drawFromRecordset(PostgresQuery{options.location, options.query, true}, 1);
  else
    chart.drawFromRecordset(SqliteQuery{options.location, options.query, true}, 1);
  if (chart.paint().pixels.empty()) throw std::runtime_error("no picture");
}

// From a view change to the painted picture: setView reads the chart's query again for the
// view, reduced by the database to the view's pixel columns.
void viewChange(Chart& chart, const View& view) {
  chart.setView(view);
  if (chart.paint().pixels.empty()) throw std::runtime_error("no picture");
}

struct Figures {
  std::vector<double> ms;
  void add(double value) { ms.push_back(value); }
  std::string text() {
    std::sort(ms.begin(), ms.end());
    char line[96];
    std::snprintf(line, sizeof line, "%.2f %.2f %.2f", ms[ms.size() / 2], ms.front(), ms.back());
    return line;
  }
};

int run(const Options& options) {
  const Database db(options);
  double minX = 0, maxX = 0;
  db.each("SELECT min(" + options.xField + "), max(" + options.xField + ") FROM " + options.table,
          [&](const std::vector<double>& fields) { minX = fields[0], maxX = fields[1]; });
  const plot::ViewColumns whole(minX, maxX, false, kSurfaceWidth, kPixels);
  // The database's own grouped aggregate of the view's columns, as close to the reduction's
  // column as its SQL says it.
  char scaled[200];
  std::snprintf(scaled, sizeof scaled, "(%s - %.17g) * %.17g / %.17g", options.xField.c_str(), whole.origin(),
                whole.scale(), platform::kTwipsPerPixel);
  const std::string group =
      options.postgres ? "floor(" + std::string(scaled) + ")" : "CAST(" + std::string(scaled) + " AS INTEGER)";
  const std::string own = "SELECT min(" + options.xField + "), max(" + options.xField + "), min(" + options.yField +
                          "), max(" + options.yField + ") FROM " + options.table + " GROUP BY " + group;
  std::printf("own_sql %s\n", own.c_str());

  std::map<std::string, Figures> figures;
  for (int i = 0; i < options.runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    std::size_t groups = 0;
    db.each(own, [&](const std::vector<double>&) { ++groups; });
    figures["own_aggregate"].add(milliseconds(start));

    Chart chart{Library{TESSIL_LIBRARY_FILE}};
    start = std::chrono::steady_clock::now();
    firstPicture(options, chart);
    figures["first_picture"].add(milliseconds(start));
    const View data = chart.view();

    // The chart's x is the field in thousandths.
    start = std::chrono::steady_clock::now();
    viewChange(chart, {minX / 1000, maxX / 1000, data.minY, data.maxY});
    figures["whole_view"].add(milliseconds(start));

    // A wheel's zoom of x alone to 1 % of the data, at a different place each run, from near
    // the start to near the end.
    const double width = (maxX - minX) / 1000;
    const double from = minX / 1000 + width * (0.05 + 0.89 * i / std::max(1, options.runs - 1));
    start = std::chrono::steady_clock::now();
    viewChange(chart, {from, from + width / 100, data.minY, data.maxY});
    figures["zoom_1_percent"].add(milliseconds(start));
  }
  for (auto& [name, values] : figures) std::printf("%s %s\n", name.c_str(), values.text().c_str());
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak_rss_kib %ld\n", usage.ru_maxrss);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 8 || (std::string(argv[1]) != "sqlite" && std::string(argv[1]) != "postgresql")) {
    std::fprintf(stderr, "usage: explore_bench (sqlite FILE | postgresql CONNINFO) QUERY XFIELD YFIELD TABLE RUNS\n");
    return 2;
  }
  Options options{std::string(argv[1]) == "postgresql", argv[2], argv[3], argv[4], argv[5], argv[6],
                  std::max(1, std::atoi(argv[7]))};
  try {
    return run(options);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "explore_bench: %s\n", error.what());
    return 1;
  }
}
