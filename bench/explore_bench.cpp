// A large table explored in process: from a view change to the new picture (the view's
// reduction read from SQLite or PostgreSQL, drawn through the typed API and painted), for the
// whole table and for zooms to 1 % of it, each run in turn with the database's own grouped
// aggregate of the same pixel columns. Run by scripts/bench-explore; prints one line a
// measure: its name, then the median, least and most milliseconds over the runs.
// usage: explore_bench (sqlite FILE | postgresql CONNINFO) QUERY XFIELD YFIELD TABLE RUNS
#include <libpq-fe.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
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
#include "reduce/sqlite_view_read.h"
#include "reduce/view_columns.h"
#include "reduce/view_reduction.h"
#include "reduce/view_statement.h"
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

// One connection to the server for the whole run, as a widget keeps one.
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

struct Step {
  std::size_t points = 0;
  double readMs = 0;
};

// The view's rows read and reduced as the chart's source reads them.
std::vector<plot::ViewPoint> reduceView(const Options& options, const Database& db, const plot::ViewColumns& columns) {
  if (!options.postgres) {
    const std::atomic<bool> running{false};
    return *plot::readSqliteView(options.location, options.query, options.xField, options.yField, columns, running);
  }
  const plot::ViewStatement statement =
      plot::viewStatement(plot::ViewDialect::PostgreSQL, options.query, options.xField, options.yField, columns);
  plot::ViewReduction reduction(columns);
  db.each(statement.sql, [&](const std::vector<double>& fields) {
    for (int pair = 0; pair < statement.pairsPerRow; ++pair) reduction.add(fields[2 * pair], fields[2 * pair + 1]);
  });
  return reduction.points();
}

// From the view change to the painted picture: the reduction for the view, its points drawn
// in the view and the control painted.
Step viewChange(const Options& options, const Database& db, Chart& chart, double from, double to) {
  const auto start = std::chrono::steady_clock::now();
  const plot::ViewColumns columns(from, to, false, kSurfaceWidth, kPixels);
  const std::vector<plot::ViewPoint> points = reduceView(options, db, columns);
  Step step{points.size(), milliseconds(start)};
  std::vector<double> x, y;
  for (const auto& point : points) {
    x.push_back(point.x);
    y.push_back(point.y);
  }
  const auto [low, high] = std::minmax_element(y.begin(), y.end());
  chart.setView({from, to, *low, *high > *low ? *high : *low + 1});
  chart.drawLinear(x, y);
  const Image image = chart.paint();
  if (image.pixels.empty()) throw std::runtime_error("no picture");
  return step;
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

  Chart chart{Library{TESSIL_LIBRARY_FILE}};
  std::map<std::string, Figures> figures;
  std::size_t wholePoints = 0, zoomPoints = 0;
  const double width = maxX - minX;
  for (int i = 0; i < options.runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    std::size_t groups = 0;
    db.each(own, [&](const std::vector<double>&) { ++groups; });
    figures["own_aggregate"].add(milliseconds(start));

    start = std::chrono::steady_clock::now();
    Step step = viewChange(options, db, chart, minX, maxX);
    figures["whole_picture"].add(milliseconds(start));
    figures["whole_read"].add(step.readMs);
    wholePoints = step.points;

    // A 1 % window at a different place each run, from near the start to near the end.
    const double from = minX + width * (0.05 + 0.89 * i / std::max(1, options.runs - 1));
    start = std::chrono::steady_clock::now();
    step = viewChange(options, db, chart, from, from + width / 100);
    figures["zoom_picture"].add(milliseconds(start));
    figures["zoom_read"].add(step.readMs);
    zoomPoints = step.points;
  }
  for (auto& [name, values] : figures) std::printf("%s %s\n", name.c_str(), values.text().c_str());
  std::printf("points whole %zu zoom %zu\n", wholePoints, zoomPoints);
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
