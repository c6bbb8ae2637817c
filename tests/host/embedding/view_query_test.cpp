// A chart drawn from a query with reduce on, in a view: the database reads and groups only
// the view's rows, the picture is that of every row drawn in x order, and a new view is read
// again on any thread, cancellable.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tessil/chart.h"
#include "tests/host/embedding/typed_error_of.h"
#include "tests/support/bmp_reader.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/test_databases.h"

namespace tessil {
namespace {

using testing::TemporaryFolder;

const Library kLibrary{TESSIL_LIBRARY_FILE};

constexpr auto errorOf = testing::typedErrorOf;

struct Row {
  int64_t x;  // thousandths, as a recordset's first field
  double y;
};

struct Table {
  const char* name;
  std::vector<Row> rows;
};

// 300 seconds of readings, sorted, shuffled, and in runs of equal x (some rows repeated).
std::vector<Table> tables() {
  std::mt19937_64 random(26);
  std::uniform_real_distribution<double> noise(-1, 1);
  Table sorted{"sorted", {}};
  for (int i = 0; i < 6000; ++i) sorted.rows.push_back({i * 50, std::sin(i * 0.01) * 40 + noise(random) * 5});
  Table shuffled{"unsorted", sorted.rows};
  std::shuffle(shuffled.rows.begin(), shuffled.rows.end(), random);
  Table duplicates{"duplicate x", {}};
  for (int i = 0; i < 1750; ++i) {
    duplicates.rows.push_back({i / 7 * 1200, noise(random) * 100});
    if (i % 11 == 0) duplicates.rows.push_back(duplicates.rows.back());
  }
  std::shuffle(duplicates.rows.begin(), duplicates.rows.end(), random);
  return {sorted, shuffled, duplicates};
}

struct ViewCase {
  const char* name;
  View view;
};

const ViewCase kViews[] = {
    {"inside the data", {100, 130, -60, 60}},      {"both edges outside", {-50, 350, -60, 60}},
    {"the left edge outside", {-20, 40, -60, 60}}, {"the right edge outside", {280, 400, -60, 60}},
    {"a single x", {149.98, 150.02, -60, 60}},     {"between two rows", {150.06, 150.09, -60, 60}},
    {"past the data", {400, 500, -60, 60}},
};

std::string insertStatement(const std::string& table, const std::vector<Row>& rows) {
  std::string insert = "INSERT INTO " + table + " VALUES ";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    char text[64];
    std::snprintf(text, sizeof text, "%s(%lld, %.17g)", i == 0 ? "" : ", ", static_cast<long long>(rows[i].x),
                  rows[i].y);
    insert += text;
  }
  return insert;
}

std::size_t differing(const Image& a, const Image& b) {
  if (a.width != b.width || a.height != b.height) return std::max(a.pixels.size(), b.pixels.size());
  std::size_t count = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) count += a.pixels[i] != b.pixels[i];
  return count;
}

// The pixels in which the plot surfaces of two charts differ, each saved by saveGraph and
// read back by an independent decoder.
std::size_t surfaceDifference(Chart& a, Chart& b) {
  TemporaryFolder folder;
  a.saveGraph(folder.file("a.bmp"));
  b.saveGraph(folder.file("b.bmp"));
  const auto first = testing::readImageFile(folder.file("a.bmp"));
  const auto second = testing::readImageFile(folder.file("b.bmp"));
  if (!first || !second || first->width != second->width || first->pixels.size() != second->pixels.size())
    return ~std::size_t{0};
  std::size_t count = 0;
  for (std::size_t i = 0; i < first->pixels.size(); ++i) count += !(first->pixels[i] == second->pixels[i]);
  return count;
}

// A chart that counts its segments: one refresh each.
struct CountedChart {
  Chart chart{kLibrary};
  std::size_t segments = 0;
  CountedChart() {
    chart.onRefresh([this](PixelRect) { ++segments; });
  }
};

// Draws every table through every view twice, reduced by the database for the view and
// every row in x order without reduction, and compares the pictures.
template <typename Query>
void expectEveryViewPixelExact(const std::function<Query(const Table&, bool reduce)>& queryOf) {
  for (const Table& table : tables()) {
    for (const ViewCase& c : kViews) {
      SCOPED_TRACE(std::string(table.name) + ", " + c.name);
      CountedChart reduced;
      Chart everyRow{kLibrary};
      reduced.chart.setView(c.view);
      everyRow.setView(c.view);
      reduced.chart.drawFromRecordset(queryOf(table, true), 1);
      everyRow.drawFromRecordset(queryOf(table, false), 1);
      EXPECT_EQ(surfaceDifference(reduced.chart, everyRow), 0u);
      EXPECT_EQ(differing(reduced.chart.paint(), everyRow.paint()), 0u) << "the painted picture";
      // The database grouped the rows: at most four a pixel column, and the two neighbours.
      EXPECT_LE(reduced.segments, 4u * 368 + 2);
      EXPECT_EQ(reduced.chart.view().minX, c.view.minX);
    }
  }
}

TEST(QueryInAView, SqliteDrawsTheViewsRowsPixelExact) {
  TemporaryFolder folder;
  std::vector<std::string> paths;
  for (const Table& table : tables()) {
    paths.push_back(folder.file(std::to_string(paths.size()) + ".sqlite"));
    testing::runSqliteScript(paths.back(), "CREATE TABLE t (x INTEGER, y REAL); CREATE INDEX t_x ON t (x); " +
                                               insertStatement("t", table.rows));
  }
  std::size_t next = 0;
  expectEveryViewPixelExact<SqliteQuery>([&](const Table&, bool reduce) {
    const std::string& path = paths[next / (2 * std::size(kViews))];
    ++next;
    return reduce ? SqliteQuery{path, "SELECT x, y FROM t", true}
                  : SqliteQuery{path, "SELECT x, y FROM t ORDER BY x, y"};
  });
}

TEST(QueryInAView, PostgresDrawsTheViewsRowsPixelExact) {
  const auto server = testing::testServer();
  if (!server) GTEST_SKIP() << "no PostgreSQL test server: TESSIL_TEST_POSTGRES is not set";
  testing::PostgresSession session(*server);
  std::vector<std::string> names;
  for (const Table& table : tables()) {
    names.push_back(session.schema() + ".t" + std::to_string(names.size()));
    session.run("CREATE TABLE " + names.back() + " (x bigint, y double precision); " +
                insertStatement(names.back(), table.rows));
  }
  std::size_t next = 0;
  expectEveryViewPixelExact<PostgresQuery>([&](const Table&, bool reduce) {
    const std::string& name = names[next / (2 * std::size(kViews))];
    ++next;
    return reduce ? PostgresQuery{*server, "SELECT x, y FROM " + name, true}
                  : PostgresQuery{*server, "SELECT x, y FROM " + name + " ORDER BY x, y"};
  });
}

constexpr View kZoomed{100, 130, -60, 60};

// Tables with gaps: a row whose y is NaN here is a NULL in SQLite, and on PostgreSQL a NULL
// or a NaN in turn.
std::vector<Table> gapTables() {
  const double gap = std::nan("");
  std::mt19937_64 random(24);
  const std::vector<Row> readings = tables()[0].rows;
  Table scattered{"gaps scattered, several a column", readings};
  for (std::size_t i = 3; i < scattered.rows.size(); i += 17) scattered.rows[i].y = gap;
  Table doubled{"doubled gaps", readings};
  for (std::size_t i = 5; i + 1 < doubled.rows.size(); i += 40) doubled.rows[i].y = doubled.rows[i + 1].y = gap;
  // At each bound of each view, the rows each side of it and the neighbours beyond.
  Table edges{"gaps at the views' edges", readings};
  for (const ViewCase& c : kViews)
    for (const double bound : {c.view.minX, c.view.maxX}) {
      const auto at = static_cast<long long>(std::llround(bound * 20));
      for (const long long i : {at - 3, at - 1, at, at + 1, at + 3})
        if (i >= 0 && i < static_cast<long long>(edges.rows.size())) edges.rows[static_cast<std::size_t>(i)].y = gap;
    }
  Table shuffled{"gaps scattered, unsorted", scattered.rows};
  std::shuffle(shuffled.rows.begin(), shuffled.rows.end(), random);
  // A reading every two seconds and every third a gap: in a narrow view a gap has a
  // column, and the line's neighbours, to itself.
  Table sparse{"a gap alone in a column", {}};
  for (int i = 0; i < 160; ++i) sparse.rows.push_back({i * 2000, i % 3 == 1 ? gap : std::sin(i * 0.3) * 40});
  // Runs of equal x, a gap among every third run: the line breaks as it enters that x.
  Table equal{"equal x with a gap", tables()[2].rows};
  std::sort(equal.rows.begin(), equal.rows.end(), [](const Row& a, const Row& b) { return a.x < b.x; });
  for (std::size_t i = 0; i < equal.rows.size(); ++i)
    if (equal.rows[i].x / 1200 % 3 == 0 && (i == 0 || equal.rows[i - 1].x != equal.rows[i].x)) equal.rows[i].y = gap;
  std::shuffle(equal.rows.begin(), equal.rows.end(), random);
  return {scattered, doubled, edges, shuffled, sparse, equal};
}

// The rows as an INSERT, each gap written as the next of `gaps` in turn.
std::string gapInsert(const std::string& table, const std::vector<Row>& rows, const std::vector<std::string>& gaps) {
  std::string insert = "INSERT INTO " + table + " VALUES ";
  std::size_t nextGap = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    char text[64];
    if (std::isnan(rows[i].y))
      std::snprintf(text, sizeof text, "%s(%lld, %s)", i == 0 ? "" : ", ", static_cast<long long>(rows[i].x),
                    gaps[nextGap++ % gaps.size()].c_str());
    else
      std::snprintf(text, sizeof text, "%s(%lld, %.17g)", i == 0 ? "" : ", ", static_cast<long long>(rows[i].x),
                    rows[i].y);
    insert += text;
  }
  return insert;
}

// With gaps on, every gap table through every view: the reduced draw breaks the line where
// the draw of every row in x order (a gap first among rows of its x) breaks it.
template <typename Query>
void expectGapsPixelExact(const std::function<Query(std::size_t table, bool reduce)>& queryOf) {
  const std::vector<Table> gapped = gapTables();
  for (std::size_t t = 0; t < gapped.size(); ++t)
    for (const ViewCase& c : kViews) {
      SCOPED_TRACE(std::string(gapped[t].name) + ", " + c.name);
      Chart reduced{kLibrary}, everyRow{kLibrary};
      for (Chart* chart : {&reduced, &everyRow}) {
        chart->setGaps(true);
        chart->setView(c.view);
      }
      reduced.drawFromRecordset(queryOf(t, true), 1);
      everyRow.drawFromRecordset(queryOf(t, false), 1);
      EXPECT_EQ(surfaceDifference(reduced, everyRow), 0u);
    }
}

TEST(QueryInAView, SqliteGapsBreakTheLineAsTheDrawOfEveryRow) {
  TemporaryFolder folder;
  std::vector<std::string> paths;
  for (const Table& table : gapTables()) {
    paths.push_back(folder.file(std::to_string(paths.size()) + ".sqlite"));
    testing::runSqliteScript(paths.back(), "CREATE TABLE t (x INTEGER, y REAL); CREATE INDEX t_x ON t (x); " +
                                               gapInsert("t", table.rows, {"NULL"}));
  }
  // SQLite orders a NULL first.
  expectGapsPixelExact<SqliteQuery>([&](std::size_t t, bool reduce) {
    return reduce ? SqliteQuery{paths[t], "SELECT x, y FROM t", true}
                  : SqliteQuery{paths[t], "SELECT x, y FROM t ORDER BY x, y"};
  });
}

TEST(QueryInAView, PostgresGapsBreakTheLineAsTheDrawOfEveryRow) {
  const auto server = testing::testServer();
  if (!server) GTEST_SKIP() << "no PostgreSQL test server: TESSIL_TEST_POSTGRES is not set";
  testing::PostgresSession session(*server);
  std::vector<std::string> names;
  for (const Table& table : gapTables()) {
    names.push_back(session.schema() + ".g" + std::to_string(names.size()));
    session.run("CREATE TABLE " + names.back() + " (x bigint, y double precision); " +
                gapInsert(names.back(), table.rows, {"NULL", "'NaN'"}));
  }
  expectGapsPixelExact<PostgresQuery>([&](std::size_t t, bool reduce) {
    return reduce ? PostgresQuery{*server, "SELECT x, y FROM " + names[t], true}
                  : PostgresQuery{*server,
                                  "SELECT x, y FROM " + names[t] + " ORDER BY x, (y IS NULL OR y = 'NaN') DESC, y"};
  });
}

// With gaps off a NULL (or NaN) y among the rows a view reads is the error the draw of every
// row gives, in each way a view is read, and the chart stays as it was; outside them it is
// not read. A query of gaps alone is error 94 with gaps on as well.
template <typename Query>
void expectGapsRefused(const Query& gapAt205, const Query& gapsAlone, int32_t number) {
  Query everyRow = gapAt205;
  everyRow.reduce = false;
  const auto expected = errorOf([&] { Chart{kLibrary}.drawFromRecordset(everyRow, 1); });
  ASSERT_EQ(expected.first, number);
  const View atTheGap{200, 210, -60, 60};
  Chart chart{kLibrary};
  {
    Chart refused{kLibrary};
    refused.setView(atTheGap);
    EXPECT_EQ(errorOf([&] { refused.drawFromRecordset(gapAt205, 1); }).first, expected.first);
    EXPECT_EQ(refused.viewReader(), nullptr) << "a refused draw keeps no query source";
  }
  chart.setView(kZoomed);
  chart.drawFromRecordset(gapAt205, 1);
  TemporaryFolder pictures;
  chart.saveGraph(pictures.file("before.bmp"));
  const auto thrown = errorOf([&] { chart.setView(atTheGap); });
  EXPECT_EQ(thrown.first, expected.first);
  EXPECT_EQ(thrown.second.rfind(expected.second, 0), 0u) << thrown.second;
  EXPECT_EQ(chart.view().minX, kZoomed.minX);
  chart.saveGraph(pictures.file("after.bmp"));
  EXPECT_EQ(testing::readFileBytes(pictures.file("after.bmp")), testing::readFileBytes(pictures.file("before.bmp")));
  const std::unique_ptr<ViewReader> reader = chart.viewReader();
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(errorOf([&] { reader->read(atTheGap, 368); }).first, expected.first);
  // The gap as the row the line leaves to.
  EXPECT_EQ(errorOf([&] { reader->read({204.5, 204.97, -60, 60}, 368); }).first, expected.first);
  EXPECT_EQ(reader->read({100, 200, -60, 60}, 368).series.size(), 1u);

  for (const bool gaps : {false, true}) {
    SCOPED_TRACE(gaps ? "gaps on" : "gaps off");
    Chart alone{kLibrary};
    alone.setGaps(gaps);
    alone.setView(kZoomed);
    EXPECT_EQ(errorOf([&] { alone.drawFromRecordset(gapsAlone, 1); }).first, 94);
  }
}

TEST(QueryInAView, SqliteRefusesANullInTheViewWithGapsOff) {
  TemporaryFolder folder;
  std::vector<Row> rows = tables()[0].rows;
  rows[205 * 20].y = std::nan("");
  const std::string path = folder.file("t.sqlite");
  testing::runSqliteScript(path, "CREATE TABLE t (x INTEGER, y REAL); CREATE TABLE g (x INTEGER, y REAL); " +
                                     gapInsert("t", rows, {"NULL"}) + "; INSERT INTO g VALUES (1, NULL), (2, NULL)");
  expectGapsRefused(SqliteQuery{path, "SELECT x, y FROM t", true}, SqliteQuery{path, "SELECT x, y FROM g", true}, 94);
}

TEST(QueryInAView, PostgresRefusesANullOrANaNInTheViewWithGapsOff) {
  const auto server = testing::testServer();
  if (!server) GTEST_SKIP() << "no PostgreSQL test server: TESSIL_TEST_POSTGRES is not set";
  testing::PostgresSession session(*server);
  std::vector<Row> rows = tables()[0].rows;
  rows[205 * 20].y = std::nan("");
  const std::string g = session.schema() + ".g";
  session.run("CREATE TABLE " + g + " (x bigint, y double precision); INSERT INTO " + g +
              " VALUES (1, NULL), (2, NULL)");
  for (const auto& [gap, number] : {std::pair<std::string, int32_t>{"NULL", 94}, {"'NaN'", 6}}) {
    SCOPED_TRACE(gap);
    const std::string t = session.schema() + ".t" + std::to_string(number);
    session.run("CREATE TABLE " + t + " (x bigint, y double precision); " + gapInsert(t, rows, {gap}));
    expectGapsRefused(PostgresQuery{*server, "SELECT x, y FROM " + t, true},
                      PostgresQuery{*server, "SELECT x, y FROM " + g, true}, number);
  }
}

// A view's read fails as the draw without a view does, naming what is at fault, and leaves
// the chart as it was.
TEST(QueryInAView, ABadSourceIsRefusedWithItsErrorAndChangesNothing) {
  TemporaryFolder folder;
  const std::string path = folder.file("t.sqlite"), fifo = folder.file("fifo");
  testing::runSqliteScript(path, "CREATE TABLE t (x INTEGER, y REAL); " + insertStatement("t", tables()[0].rows));
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  Chart chart{kLibrary};
  chart.setView(kViews[0].view);
  chart.drawFromRecordset(SqliteQuery{path, "SELECT x, y FROM t", true}, 1);
  TemporaryFolder pictures;
  chart.saveGraph(pictures.file("before.bmp"));
  struct Case {
    SqliteQuery query;
    int32_t column;
    int32_t number;
    std::string named;
  };
  const Case cases[] = {
      // A FIFO would wait for a writer without end.
      {{fifo, "SELECT x, y FROM t", true}, 1, 3146, "is a FIFO"},
      {{folder.file("missing.sqlite"), "SELECT x, y FROM t", true}, 1, 3146, "missing.sqlite"},
      {{path, "SELECT x, y FROM t", true}, 5, 3265, "none at position 5"},
      {{path, "SELECT x, nothing FROM t", true}, 1, 3146, "nothing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    const auto [number, description] = errorOf([&] { chart.drawFromRecordset(c.query, c.column); });
    EXPECT_EQ(number, c.number);
    EXPECT_NE(description.find(c.named), std::string::npos) << description;
    chart.saveGraph(pictures.file("after.bmp"));
    EXPECT_EQ(testing::readFileBytes(pictures.file("after.bmp")), testing::readFileBytes(pictures.file("before.bmp")));
    // The query drawn before stays the chart's query source.
    const std::unique_ptr<ViewReader> reader = chart.viewReader();
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->read(kViews[0].view, 368).series.size(), 1u);
  }
}

// A SQLite file whose query source reads table t through the view src, which a test can
// make endless after the chart is drawn.
struct SqliteSource {
  TemporaryFolder folder;
  std::string path = folder.file("readings.sqlite");
  SqliteSource() {
    testing::runSqliteScript(path, "CREATE TABLE t (x INTEGER, y REAL); CREATE INDEX t_x ON t (x); " +
                                       insertStatement("t", tables()[0].rows) +
                                       "; CREATE VIEW src AS SELECT x, y FROM t");
  }
  SqliteQuery query() const { return {path, "SELECT x, y FROM src", true}; }
  void makeEndless() const {
    testing::runSqliteScript(
        path,
        "DROP VIEW src; CREATE VIEW src AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
        "FROM c) SELECT x, x % 100 AS y FROM c");
  }
  void makeFast() const { testing::runSqliteScript(path, "DROP VIEW src; CREATE VIEW src AS SELECT x, y FROM t"); }
};

TEST(ViewReader, ReadsOnAnotherThreadWhatSetViewDrawsAndAutoViewReturnsToTheWholeQuery) {
  const SqliteSource source;
  Chart chart{kLibrary}, synchronous{kLibrary}, whole{kLibrary};
  EXPECT_EQ(chart.viewReader(), nullptr);
  chart.drawFromRecordset(SqliteQuery{source.path, "SELECT x, y FROM t"}, 1);
  EXPECT_EQ(chart.viewReader(), nullptr) << "a draw without reduce keeps no query source";
  chart.drawFromRecordset(source.query(), 1);
  whole.drawFromRecordset(source.query(), 1);
  const std::unique_ptr<ViewReader> reader = chart.viewReader();
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->pixelWidth(), 368);

  ViewRows rows;
  std::thread worker([&] { rows = reader->read(kZoomed, reader->pixelWidth()); });
  worker.join();
  ASSERT_EQ(rows.series.size(), 1u);
  EXPECT_EQ(rows.pixelWidth, 368);
  EXPECT_LE(rows.series[0].x.size(), 4u * 368 + 2);
  EXPECT_TRUE(std::is_sorted(rows.series[0].x.begin(), rows.series[0].x.end()));
  chart.showView(kZoomed, rows);
  synchronous.drawFromRecordset(source.query(), 1);
  synchronous.setView(kZoomed);
  EXPECT_EQ(differing(chart.paint(), synchronous.paint()), 0u);
  EXPECT_EQ(chart.view().maxX, 130);

  // The query source stays through showView; the whole query again as first drawn.
  EXPECT_NE(chart.viewReader(), nullptr);
  chart.autoView();
  EXPECT_EQ(differing(chart.paint(), whole.paint()), 0u);
  EXPECT_EQ(chart.extents(), whole.extents());

  const auto refused = [&](const View& view, int32_t width) {
    return errorOf([&] { reader->read(view, width); }).first;
  };
  EXPECT_EQ(refused({130, 100, -60, 60}, 368), 380);
  EXPECT_EQ(refused({100, 130, 0, 0}, 368), 380);
  EXPECT_EQ(refused(kZoomed, 0), 380);
  EXPECT_EQ(errorOf([&] { chart.showView({1, 1, 0, 1}, rows); }).first, 380);
  chart.drawLinear(std::vector<double>{1, 2}, std::vector<double>{3, 4});
  EXPECT_EQ(chart.viewReader(), nullptr) << "another drawing member ends the query source";
}

// Calls cancel until the read on `worker` has ended (a cancel before the read starts stops
// nothing), and gives the error the read threw.
std::pair<int32_t, std::string> cancelUntilEnded(ViewReader& reader, std::thread& worker, std::atomic<bool>& ended,
                                                 const std::pair<int32_t, std::string>& thrown) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!ended && std::chrono::steady_clock::now() < giveUp) {
    reader.cancel();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(ended) << "the read did not end on cancel";
  worker.join();
  return thrown;
}

TEST(ViewReader, CancelStopsASlowSqliteReadAndANewerReadWins) {
  const SqliteSource source;
  Chart chart{kLibrary}, expected{kLibrary};
  chart.drawFromRecordset(source.query(), 1);
  const std::unique_ptr<ViewReader> reader = chart.viewReader();
  const Image before = chart.paint();

  // A cancel with nothing running changes nothing: a fast read after it runs.
  reader->cancel();
  EXPECT_EQ(reader->read(kZoomed, 368).series.size(), 1u);

  source.makeEndless();
  std::atomic<bool> ended{false};
  std::pair<int32_t, std::string> thrown;
  std::thread worker([&] {
    thrown = errorOf([&] { reader->read(kZoomed, 368); });
    ended = true;
  });
  EXPECT_EQ(cancelUntilEnded(*reader, worker, ended, thrown),
            (std::pair<int32_t, std::string>{18, "User interrupt occurred"}));
  EXPECT_EQ(differing(chart.paint(), before), 0u) << "a cancelled read leaves the chart alone";

  source.makeFast();
  const View newer{200, 210, -60, 60};
  chart.showView(newer, reader->read(newer, 368));
  expected.drawFromRecordset(source.query(), 1);
  expected.setView(newer);
  EXPECT_EQ(differing(chart.paint(), expected.paint()), 0u);
}

// The test server's table t read through the view src of the session's schema.
struct PostgresSource {
  std::string server;
  testing::PostgresSession session{server};
  std::string view = session.schema() + ".src";
  explicit PostgresSource(std::string conninfo) : server(std::move(conninfo)) {
    session.run("CREATE TABLE " + session.schema() + ".t (x bigint, y double precision); " +
                insertStatement(session.schema() + ".t", tables()[0].rows) + "; CREATE VIEW " + view +
                " AS SELECT x, y FROM " + session.schema() + ".t");
  }
  PostgresQuery query() const { return {server, "SELECT x, y FROM " + view, true}; }
  // Each read of the view waits a minute first.
  void makeSlow() {
    session.run("CREATE OR REPLACE VIEW " + view + " AS SELECT t.x, t.y FROM " + session.schema() +
                ".t, pg_sleep(60) AS s");
  }
};

TEST(ViewReader, CancelStopsASlowPostgresReadOnTheServer) {
  const auto server = testing::testServer();
  if (!server) GTEST_SKIP() << "no PostgreSQL test server: TESSIL_TEST_POSTGRES is not set";
  PostgresSource source(*server);
  Chart chart{kLibrary}, expected{kLibrary};
  chart.drawFromRecordset(source.query(), 1);
  const std::unique_ptr<ViewReader> reader = chart.viewReader();
  const ViewRows fast = reader->read(kZoomed, 368);
  chart.showView(kZoomed, fast);
  expected.drawFromRecordset(source.query(), 1);
  expected.setView(kZoomed);
  EXPECT_EQ(differing(chart.paint(), expected.paint()), 0u);

  source.makeSlow();
  std::atomic<bool> ended{false};
  std::pair<int32_t, std::string> thrown;
  const auto started = std::chrono::steady_clock::now();
  std::thread worker([&] {
    thrown = errorOf([&] { reader->read({0, 300, -60, 60}, 368); });
    ended = true;
  });
  EXPECT_EQ(cancelUntilEnded(*reader, worker, ended, thrown).first, 18);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30)) << "the server went on sleeping";
  // The whole query's read, for Home, stops on the server as well.
  ended = false;
  std::thread whole([&] {
    thrown = errorOf([&] { reader->readWhole(); });
    ended = true;
  });
  EXPECT_EQ(cancelUntilEnded(*reader, whole, ended, thrown).first, 18);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30)) << "the server went on sleeping";
  // The server cancelled the statement: no session of ours is still running it.
  EXPECT_EQ(source.session.scalar("SELECT count(*) FROM pg_stat_activity WHERE query LIKE '%pg_sleep(60)%' AND "
                                  "state = 'active' AND pid <> pg_backend_pid() AND application_name = 'tessil'"),
            "0");
}

TEST(ViewReader, ALostServerMidReadIsAnErrorAndTheChartKeepsItsLastPicture) {
  const auto disposable = testing::disposableServer();
  const auto control = testing::disposableServerControl();
  if (!disposable || !control) GTEST_SKIP() << "no disposable PostgreSQL server (run under scripts/with-postgres)";
  const testing::DisposableServerLease lease;
  ASSERT_EQ(std::system((*control + " start").c_str()), 0);
  // Every reading takes half a second, so the server can go while one runs.
  const PostgresQuery query{
      *disposable, "SELECT g * 50 AS x, (g % 100)::float8 AS y FROM generate_series(0, 5999) AS g, pg_sleep(0.5) AS s",
      true};
  Chart chart{kLibrary};
  chart.drawFromRecordset(query, 1);
  chart.setView(kZoomed);
  const Image last = chart.paint();
  const std::unique_ptr<ViewReader> reader = chart.viewReader();
  const View wider{0, 300, -60, 60};
  std::pair<int32_t, std::string> thrown;
  std::thread worker([&] { thrown = errorOf([&] { reader->read(wider, 368); }); });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_EQ(std::system((*control + " stop").c_str()), 0);
  worker.join();
  EXPECT_EQ(thrown.first, 3146) << thrown.second;
  EXPECT_EQ(differing(chart.paint(), last), 0u);
  // Read on the chart's own thread the view fails the same way and changes nothing.
  EXPECT_EQ(errorOf([&] { chart.setView(wider); }).first, 3146);
  EXPECT_EQ(chart.view().minX, kZoomed.minX);
  EXPECT_EQ(differing(chart.paint(), last), 0u);

  // Once the server is back the next view is read.
  ASSERT_EQ(std::system((*control + " start").c_str()), 0);
  chart.setView(wider);
  EXPECT_EQ(chart.view().minX, 0);
  EXPECT_NE(differing(chart.paint(), last), 0u);
}

// A resize changes the view's pixel columns: the chart reads the view again for them, and
// its surface is that of a chart made at the new size and drawn in the same view.
template <typename Query>
void expectResizeReadsTheViewAgain(const Query& query, const std::function<void()>& breakSource) {
  // Every row in view: twenty a pixel column at the first width, so the old rows miss some.
  const View view{-20, 310, -60, 60};
  Chart chart{kLibrary}, byHost{kLibrary}, fresh{kLibrary};
  for (Chart* c : {&chart, &byHost}) {
    c->drawFromRecordset(query, 1);
    c->setView(view);
  }
  fresh.resizePixels(700, 420);
  fresh.setView(view);
  fresh.drawFromRecordset(query, 1);
  chart.resizePixels(700, 420);
  EXPECT_EQ(surfaceDifference(chart, fresh), 0u);

  // Left to the host, the old rows are drawn at the new width until it shows the new read.
  byHost.resizePixels(700, 420, ViewRead::ByHost);
  EXPECT_NE(surfaceDifference(byHost, fresh), 0u);
  const std::unique_ptr<ViewReader> reader = byHost.viewReader();
  ASSERT_NE(reader, nullptr);
  ASSERT_EQ(reader->viewSet().has_value(), true);
  byHost.showView(*reader->viewSet(), reader->read(*reader->viewSet(), reader->pixelWidth()));
  EXPECT_EQ(surfaceDifference(byHost, fresh), 0u);

  // A failed read: the chart takes its size, keeps its rows and says why.
  breakSource();
  const auto [number, description] = errorOf([&] { chart.resizePixels(500, 420); });
  EXPECT_EQ(number, 3146) << description;
  EXPECT_EQ(chart.bounds().width, 500);
  EXPECT_EQ(chart.view().minX, view.minX);
  // A height alone keeps the columns: nothing is read.
  EXPECT_EQ(errorOf([&] { chart.resizePixels(500, 300); }).first, 0);
}

TEST(QueryInAView, AResizeReadsTheViewAgainForTheNewWidthOnSqlite) {
  const SqliteSource source;
  expectResizeReadsTheViewAgain(source.query(), [&] { testing::runSqliteScript(source.path, "DROP VIEW src"); });
}

TEST(QueryInAView, AResizeReadsTheViewAgainForTheNewWidthOnPostgres) {
  const auto server = testing::testServer();
  if (!server) GTEST_SKIP() << "no PostgreSQL test server: TESSIL_TEST_POSTGRES is not set";
  PostgresSource source(*server);
  expectResizeReadsTheViewAgain(source.query(), [&] { source.session.run("DROP VIEW " + source.view); });
}

// Home without a read of every row on the chart's thread: the whole query read on another
// draws what autoView draws, and its view is the reader's home view.
TEST(ViewReader, ReadsTheWholeQueryElsewhereAndShowsWhatAutoViewDraws) {
  const SqliteSource source;
  Chart chart{kLibrary}, whole{kLibrary};
  chart.setView(kZoomed);
  chart.drawFromRecordset(source.query(), 1);
  EXPECT_EQ(chart.viewReader()->homeView(), std::nullopt) << "drawn only in a view";
  whole.drawFromRecordset(source.query(), 1);

  const std::unique_ptr<ViewReader> reader = chart.viewReader();
  ViewRows rows;
  std::thread worker([&] { rows = reader->readWhole(); });
  worker.join();
  ASSERT_NE(rows.wholeQuery, nullptr);
  chart.showView({}, rows);
  EXPECT_EQ(differing(chart.paint(), whole.paint()), 0u);
  EXPECT_EQ(surfaceDifference(chart, whole), 0u);
  EXPECT_EQ(chart.extents(), whole.extents());
  ASSERT_TRUE(chart.viewReader()->homeView());
  EXPECT_EQ(chart.viewReader()->homeView()->minX, whole.view().minX);
  EXPECT_EQ(chart.viewReader()->viewSet(), std::nullopt);

  // A view of the host's keeps the home; the reader's rows read for it carry the view.
  chart.setView(kZoomed);
  EXPECT_EQ(chart.viewReader()->viewSet()->minX, kZoomed.minX);
  EXPECT_EQ(chart.viewReader()->homeView()->maxY, whole.view().maxY);
  EXPECT_EQ(chart.viewReader()->readWhole().view.maxX, whole.view().maxX);

  // Cancelled and failed whole reads raise as a view's read does.
  source.makeEndless();
  const std::unique_ptr<ViewReader> slow = chart.viewReader();
  std::atomic<bool> ended{false};
  std::pair<int32_t, std::string> thrown;
  std::thread endless([&] {
    thrown = errorOf([&] { slow->readWhole(); });
    ended = true;
  });
  EXPECT_EQ(cancelUntilEnded(*slow, endless, ended, thrown).first, 18);
  testing::runSqliteScript(source.path, "DROP VIEW src");
  const auto [number, description] = errorOf([&] { slow->readWhole(); });
  EXPECT_EQ(number, 3146);
  EXPECT_NE(description.find("src"), std::string::npos) << description;
}

}  // namespace
}  // namespace tessil
