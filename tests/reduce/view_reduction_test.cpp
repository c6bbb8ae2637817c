// The reduction for a chart's view: drawn through the control with the view set, the rows
// it keeps leave the same pixels as every row in x order; and the SQLite file and the test
// server hand it the rows it keeps from the rows they read for the view, which also paint
// the picture every row paints where its edge columns hold few rows.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <ostream>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "control/curvetta_control.h"
#include "host/hosting/picture_elements.h"
#include "painting/control_painter.h"
#include "platform/recordsets/postgres_recordset.h"
#include "platform/recordsets/sqlite_recordset.h"
#include "platform/runtime/utf16.h"
#include "reduce/query_view_read.h"
#include "reduce/sqlite_view_read.h"
#include "reduce/view_reduction.h"
#include "reduce/view_statement.h"
#include "tests/plot/plot_test_support.h"
#include "tests/support/error_of.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/test_databases.h"

namespace tessil::plot {
namespace {

using Points = std::vector<ViewPoint>;

}  // namespace

void PrintTo(const ViewPoint& p, std::ostream* out) { *out << "(" << p.x << ", " << p.y << ")"; }

namespace {

struct Table {
  const char* name;
  Points rows;
};

// Sorted, shuffled, with runs of equal x (and repeated rows), steep and flat, crossing many
// columns per pixel and few.
std::vector<Table> tables() {
  std::mt19937_64 random(26);
  std::uniform_real_distribution<double> noise(-1, 1);
  Table sorted{"sorted", {}};
  for (int i = 0; i < 20000; ++i) sorted.rows.push_back({i * 0.05, std::sin(i * 0.01) * 40 + noise(random) * 5});
  Table shuffled{"shuffled", sorted.rows};
  std::shuffle(shuffled.rows.begin(), shuffled.rows.end(), random);
  Table duplicates{"duplicate x", {}};
  for (int i = 0; i < 6000; ++i) {
    const double x = std::floor(i / 7.0) * 1.2;
    duplicates.rows.push_back({x, noise(random) * 100});
    if (i % 11 == 0) duplicates.rows.push_back(duplicates.rows.back());
  }
  std::shuffle(duplicates.rows.begin(), duplicates.rows.end(), random);
  Table sparse{"sparse", {{0, 0}, {10, 50}, {400, -20}, {401, 80}, {1000, 10}}};
  // Left of a view from 0 by less than a place's rounding: drawn in the image's first column.
  Table edge{"rounding at the edge", {{-2e-300, -50}, {-1e-300, 50}, {10, 0}, {1000, 10}}};
  return {sorted, shuffled, duplicates, sparse, edge};
}

struct View {
  const char* name;
  double minX, maxX, minY, maxY;
};

const View kViews[] = {
    {"the whole data", -1, 1001, -120, 120},
    {"inside the data", 200, 260, -30, 30},
    {"a narrow slice", 300.01, 300.37, -60, 60},
    {"edges outside the data", -500, 1500, -200, 200},
    {"the left edge outside", -50, 100, -50, 50},
    {"one row or none", 399.5, 400.5, -100, 100},
    {"between two rows", 402, 403, -100, 100},
    {"past the data", 2000, 3000, -100, 100},
    {"from 0", 0, 1000, -100, 100},
};

// The surface's pixels and the picture painted of the control, its curve stroked anti-aliased
// a pixel wide: rows just past the image's edges show in its edge columns.
struct Drawn {
  std::vector<platform::Rgb> pixels;
  std::vector<platform::Rgb> picture;
  std::size_t segments = 0;
};

class ViewReductionDraw : public testing::ControlTest {
 protected:
  Drawn draw(const View& view, const Points& points) {
    EXPECT_EQ(errorOfCall([](control::Curvetta& c) { return c.clearSeries(); }), 0);
    EXPECT_EQ(errorOfCall([&](control::Curvetta& c) { return c.setView(view.minX, view.maxX, view.minY, view.maxY); }),
              0);
    std::vector<double> xs, ys;
    for (const ViewPoint& p : points) {
      xs.push_back(p.x);
      ys.push_back(p.y);
    }
    EXPECT_EQ(errorOfCall([&](control::Curvetta& c) { return c.addSeries(testing::pointTable(xs, ys), u"s"); }), 0);
    Drawn drawn{control.grafico().image().pixels(), painter.paint(host::elementsOf(control)).pixels(), 0};
    for ([[maybe_unused]] const auto s : control.grafico().displayList().segments) ++drawn.segments;
    return drawn;
  }

  ViewColumns columnsOf(const View& view, bool logarithmic = false) {
    return ViewColumns(view.minX, view.maxX, logarithmic, control.grafico().scaleWidth(),
                       control.grafico().image().width());
  }

  host::ControlPainter painter{std::nullopt};
};

std::size_t differing(const std::vector<platform::Rgb>& a, const std::vector<platform::Rgb>& b) {
  if (a.size() != b.size()) return std::max(a.size(), b.size());
  std::size_t count = 0;
  for (std::size_t i = 0; i < a.size(); ++i) count += !(a[i] == b[i]);
  return count;
}

// Surface pixels that differ.
std::size_t differing(const Drawn& a, const Drawn& b) { return differing(a.pixels, b.pixels); }

TEST_F(ViewReductionDraw, LeavesTheSurfaceOfEveryRowDrawnInXOrder) {
  for (const Table& table : tables()) {
    Points ordered = table.rows;
    std::sort(ordered.begin(), ordered.end());
    for (const View& view : kViews) {
      SCOPED_TRACE(std::string(table.name) + ", " + view.name);
      ViewReduction reduction(columnsOf(view));
      for (const ViewPoint& p : table.rows) reduction.add(p.x, p.y);
      const Points kept = reduction.points();
      EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end()));
      EXPECT_LE(kept.size(),
                4u * static_cast<std::size_t>(control.grafico().image().width() + 2 * ViewColumns::kEdgeColumns) + 2);

      const Drawn whole = draw(view, ordered);
      const Drawn reduced = draw(view, kept);
      ASSERT_FALSE(whole.pixels.empty());
      EXPECT_EQ(differing(whole, reduced), 0u);
      // Not two blank surfaces: wherever the data reaches into the view its line shows.
      const bool crossed = ordered.front().x < view.maxX && ordered.back().x > view.minX;
      if (crossed) {
        EXPECT_GT(whole.segments, 0u);
        EXPECT_NE(std::count(whole.pixels.begin(), whole.pixels.end(), whole.pixels.front()),
                  static_cast<std::ptrdiff_t>(whole.pixels.size()));
      }
    }
  }
}

TEST_F(ViewReductionDraw, OnALogarithmicXAxisItsColumnsAreTheLogAxissOwn) {
  control.setXScale(1);
  std::mt19937_64 random(24);
  std::uniform_real_distribution<double> noise(-1, 1);
  Points rows;
  for (int i = 0; i < 20000; ++i) rows.push_back({std::pow(10, i * 2e-4), noise(random) * 50});
  Points ordered = rows;
  std::sort(ordered.begin(), ordered.end());
  std::shuffle(rows.begin(), rows.end(), random);
  for (const View& view : {View{"decades", 1, 1e4, -60, 60}, View{"inside", 20, 300, -60, 60},
                           View{"past the ends", 0.01, 1e6, -60, 60}}) {
    SCOPED_TRACE(view.name);
    ViewReduction reduction(columnsOf(view, true));
    for (const ViewPoint& p : rows) reduction.add(p.x, p.y);
    const Drawn whole = draw(view, ordered);
    EXPECT_GT(whole.segments, 0u);
    EXPECT_EQ(differing(whole, draw(view, reduction.points())), 0u);
  }
}

TEST_F(ViewReductionDraw, KeepsOnlyTheRowsTheLineEntersFromAndLeavesToOutsideTheImage) {
  const View view{"inside", 200, 260, -100, 100};
  ViewReduction reduction(columnsOf(view));
  // Far left, near left, one inside, near right, far right; then rows no axis can place.
  for (const double x : {-1e300, 150.0, 230.0, 270.0, 1e300}) reduction.add(x, 1);
  reduction.add(std::numeric_limits<double>::quiet_NaN(), 1);
  reduction.add(230, std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(reduction.points(), (Points{{150, 1}, {230, 1}, {270, 1}}));
  EXPECT_EQ(reduction.rows(), 7u);

  // Of equal x the line leaves the left from the highest y and enters the right at the lowest.
  ViewReduction ties(columnsOf(view));
  for (const ViewPoint p : Points{{150, 5}, {150, -5}, {270, 5}, {270, -5}}) ties.add(p.x, p.y);
  EXPECT_EQ(ties.points(), (Points{{150, 5}, {270, -5}}));
}

// Breaks given first, the rows after in any order: the line breaks where the draw of every
// row in x order, each break before the rows of its x, breaks it.
TEST_F(ViewReductionDraw, WithBreaksLeavesTheSurfaceOfEveryRowAndBreakInXOrder) {
  control.setGaps(1);
  const double gap = std::numeric_limits<double>::quiet_NaN();
  for (const Table& table : tables()) {
    Points ordered = table.rows;
    std::sort(ordered.begin(), ordered.end());
    // Breaks at rows' own x (some doubled), between rows, and beyond both ends.
    std::vector<double> breaks = {ordered.front().x - 7, ordered.back().x + 7};
    for (std::size_t i = 0; i < ordered.size(); i += 23) breaks.push_back(ordered[i].x);
    for (std::size_t i = 11; i + 1 < ordered.size(); i += 37) breaks.push_back((ordered[i].x + ordered[i + 1].x) / 2);
    breaks.push_back(breaks[2]);
    std::vector<double> sortedBreaks = breaks;
    std::sort(sortedBreaks.begin(), sortedBreaks.end());
    Points everyRow;
    std::size_t next = 0;
    for (const ViewPoint& p : ordered) {
      for (; next < sortedBreaks.size() && sortedBreaks[next] <= p.x; ++next)
        everyRow.push_back({sortedBreaks[next], gap});
      everyRow.push_back(p);
    }
    for (; next < sortedBreaks.size(); ++next) everyRow.push_back({sortedBreaks[next], gap});
    for (const View& view : kViews) {
      SCOPED_TRACE(std::string(table.name) + ", " + view.name);
      ViewReduction reduction(columnsOf(view), breaks);
      for (const ViewPoint& p : table.rows) reduction.add(p.x, p.y);
      const Points kept = reduction.points();
      EXPECT_TRUE(
          std::is_sorted(kept.begin(), kept.end(), [](const ViewPoint& a, const ViewPoint& b) { return a.x < b.x; }));
      // Nothing kept where the line never reaches the image: the draw of a lone point far
      // off it shows as much.
      const Points shown = kept.empty() ? Points{{ordered.front().x - 1e6, 0}} : kept;
      EXPECT_EQ(differing(draw(view, everyRow), draw(view, shown)), 0u);
    }
  }
  // Outside the image a break keeps the line from the row beyond it: it enters from the
  // last row after the left break, and leaves to the right break, not to the row after it.
  const View view{"inside", 200, 260, -100, 100};
  ViewReduction reduction(columnsOf(view), {160, 265});
  for (const double x : {150.0, 170.0, 230.0, 270.0}) reduction.add(x, 1);
  const Points kept = reduction.points();
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0], (ViewPoint{170, 1}));
  EXPECT_EQ(kept[1], (ViewPoint{230, 1}));
  EXPECT_EQ(kept[2].x, 265);
  EXPECT_TRUE(std::isnan(kept[2].y));
}

// A table of x, y in an SQLite file, with an index on x.
std::string sqliteFile(const testing::TemporaryFolder& folder, const Points& rows) {
  const std::string path = folder.file("view.db");
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_exec(db, "CREATE TABLE t (x REAL, y REAL); CREATE INDEX t_x ON t (x); BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?, ?)", -1, &insert, nullptr);
  for (const ViewPoint& p : rows) {
    sqlite3_bind_double(insert, 1, p.x);
    sqlite3_bind_double(insert, 2, p.y);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "INSERT INTO t VALUES (230, NULL); COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return path;
}

// The rows of a statement's recordset, every one read, fed to a reduction for the view.
Points reducedFrom(platform::KeptRecordset& recordset, const ViewStatement& statement, const ViewColumns& columns,
                   std::size_t& rowsRead) {
  recordset.moveLast();
  const platform::KeptRecords& records = recordset.keptRecords();
  ViewReduction reduction(columns);
  for (std::size_t row = 0; row < records.size(); ++row)
    for (int pair = 0; pair < statement.pairsPerRow; ++pair)
      reduction.add(platform::toDouble(records.value(row, static_cast<int16_t>(2 * pair))),
                    platform::toDouble(records.value(row, static_cast<int16_t>(2 * pair + 1))));
  rowsRead = records.size();
  return reduction.points();
}

class ViewStatementRead : public ViewReductionDraw {};

TEST_F(ViewStatementRead, SqliteReadsTheViewsRowsThroughTheIndexOnX) {
  testing::TemporaryFolder folder;
  const Table table = tables()[1];
  const std::string path = sqliteFile(folder, table.rows);
  for (const View& view : kViews) {
    SCOPED_TRACE(view.name);
    const ViewColumns columns = columnsOf(view);
    ViewReduction everything(columns);
    for (const ViewPoint& p : table.rows) everything.add(p.x, p.y);

    const ViewStatement statement = viewStatement(ViewDialect::SQLite, "SELECT x, y FROM t", "x", "y", columns);
    platform::SqliteRecordset records(path, statement.sql);
    std::size_t read = 0;
    EXPECT_EQ(reducedFrom(records, statement, columns, read), everything.points());
    // Only the rows within the view's bounds come, and one each side.
    const auto inside = std::count_if(table.rows.begin(), table.rows.end(), [&](const ViewPoint& p) {
      return p.x >= columns.readFrom() && p.x <= columns.readTo();
    });
    EXPECT_LE(read, static_cast<std::size_t>(inside) + 2);

    const std::atomic<bool> running{false};
    EXPECT_EQ(readSqliteView(path, "SELECT x, y FROM t", "x", "y", columns, running), everything.points());
  }
  // SQLite bounds the reading by the index, for the rows in range and for each neighbour,
  // also where x is the field in thousandths (a recordset's x).
  for (const double divisor : {1.0, 1000.0}) {
    const ViewStatement statement =
        viewStatement(ViewDialect::SQLite, "SELECT x, y FROM t", "x", "y", columnsOf(kViews[1]), divisor);
    platform::SqliteRecordset plan(path, "EXPLAIN QUERY PLAN " + statement.sql);
    plan.moveLast();
    int byIndex = 0;
    for (std::size_t row = 0; row < plan.keptRecords().size(); ++row)
      byIndex +=
          platform::toUtf8(platform::toText(plan.keptRecords().value(row, 3))).find("INDEX t_x") != std::string::npos;
    EXPECT_EQ(byIndex, 3) << "x divided by " << divisor;
  }
}

TEST_F(ViewStatementRead, ASqliteReadEndsWhenANewerViewCancelsItAndNamesTheFileAtFault) {
  testing::TemporaryFolder folder;
  const std::string path = sqliteFile(folder, {{1, 1}, {2, 2}});
  const ViewColumns columns = columnsOf(kViews[0]);
  // Rows without end: only the cancel can end the read, whenever it comes.
  const std::string endless =
      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x, x % 100 AS y FROM c";
  std::atomic<bool> cancelled{false};
  std::thread newerView([&] { cancelled = true; });
  EXPECT_FALSE(readSqliteView(path, endless, "x", "y", columns, cancelled));
  newerView.join();
  EXPECT_FALSE(readSqliteView(path, "SELECT x, y FROM t", "x", "y", columns, cancelled));

  const std::atomic<bool> running{false};
  const auto failure = [&](const std::string& file, const std::string& sql) {
    return testing::errorOf([&] { readSqliteView(file, sql, "x", "y", columns, running); });
  };
  EXPECT_EQ(failure(folder.file("missing.db"), "SELECT x, y FROM t"), 3146);
  EXPECT_EQ(failure(path, "SELECT x, nothing AS y FROM t"), 3146);
  EXPECT_EQ(failure(path, "SELECT x, y FROM t) AS q; DELETE FROM t; SELECT * FROM (SELECT 1"), 3146);
  EXPECT_EQ(readSqliteView(path, "SELECT x, y FROM t", "x", "y", columns, running)->size(), 2u);
  try {
    readSqliteView(folder.file("missing.db"), "SELECT x, y FROM t", "x", "y", columns, running);
    ADD_FAILURE() << "a missing file read";
  } catch (const platform::RuntimeError& error) {
    EXPECT_NE(error.description().find("missing.db"), std::string::npos) << error.description();
  }
}

TEST_F(ViewStatementRead, TheServerGroupsByTheViewsColumnsAsTheClientDoes) {
  const auto server = testing::testServer();
  if (!server) GTEST_SKIP() << "no PostgreSQL test server: TESSIL_TEST_POSTGRES is not set";
  testing::PostgresSession session(*server);
  for (const Table& table : tables()) {
    const std::string name = session.schema() + ".v";
    session.run("DROP TABLE IF EXISTS " + name + "; CREATE TABLE " + name +
                " (x double precision, y double precision)");
    std::string insert = "INSERT INTO " + name + " VALUES (230, NULL), (231, 'NaN')";
    for (const ViewPoint& p : table.rows) {
      char text[96];
      std::snprintf(text, sizeof text, ", (%.17g, %.17g)", p.x, p.y);
      insert += text;
    }
    session.run(insert);
    for (const View& view : kViews) {
      SCOPED_TRACE(std::string(table.name) + ", " + view.name);
      const ViewColumns columns = columnsOf(view);
      ViewReduction everything(columns);
      for (const ViewPoint& p : table.rows) everything.add(p.x, p.y);
      const ViewStatement statement =
          viewStatement(ViewDialect::PostgreSQL, "SELECT x, y FROM " + name, "x", "y", columns);
      // One grouped aggregate over the rows in range, without an order; the order is only the
      // neighbours' own, each a single row.
      const std::string grouped = statement.sql.substr(0, statement.sql.find("\nUNION ALL"));
      EXPECT_NE(grouped.find("GROUP BY"), std::string::npos);
      EXPECT_EQ(grouped.find("ORDER BY"), std::string::npos);
      platform::PostgresRecordset records(*server, statement.sql);
      std::size_t groups = 0;
      EXPECT_EQ(reducedFrom(records, statement, columns, groups), everything.points());
      EXPECT_LE(groups, static_cast<std::size_t>(columns.pixelWidth() + 2 * (ViewColumns::kEdgeColumns + 2)) + 4);
    }
  }
}

// x as most tables hold it, an integer (instants in thousandths): the view's bounds are
// doubles, and a bound on the field cast to one would leave the index on x unused.
TEST_F(ViewStatementRead, TheServerBoundsAnIntegerFieldsViewByItsIndex) {
  const auto server = testing::testServer();
  if (!server) GTEST_SKIP() << "no PostgreSQL test server: TESSIL_TEST_POSTGRES is not set";
  testing::PostgresSession session(*server);
  const std::string name = session.schema() + ".w";
  for (const Table& table : {tables()[1], tables()[2]}) {
    session.run("DROP TABLE IF EXISTS " + name + "; CREATE TABLE " + name + " (x bigint, y double precision)");
    Points rows;
    std::string insert = "INSERT INTO " + name + " VALUES (230000, NULL)";
    for (const ViewPoint& p : table.rows) {
      rows.push_back({std::round(p.x * 1000), p.y});
      char text[96];
      std::snprintf(text, sizeof text, ", (%.0f, %.17g)", rows.back().x, p.y);
      insert += text;
    }
    session.run(insert + "; CREATE INDEX w_x ON " + name + " (x); ANALYZE " + name);
    for (const View& thousandths : kViews) {
      const View view{thousandths.name, thousandths.minX * 1000, thousandths.maxX * 1000, thousandths.minY,
                      thousandths.maxY};
      SCOPED_TRACE(std::string(table.name) + ", " + view.name);
      const ViewColumns columns = columnsOf(view);
      ViewReduction everything(columns);
      for (const ViewPoint& p : rows) everything.add(p.x, p.y);
      const ViewStatement statement =
          viewStatement(ViewDialect::PostgreSQL, "SELECT x, y FROM " + name, "x", "y", columns);
      platform::PostgresRecordset records(*server, statement.sql);
      std::size_t groups = 0;
      EXPECT_EQ(reducedFrom(records, statement, columns, groups), everything.points());
      // With sequential scans priced out, a plan that still holds one found no use for the index.
      session.run("SET enable_seqscan = off");
      const std::string plan = session.scalar("EXPLAIN (FORMAT JSON) " + statement.sql);
      session.run("RESET enable_seqscan");
      EXPECT_EQ(plan.find("Seq Scan"), std::string::npos) << plan;
      EXPECT_NE(plan.find("w_x"), std::string::npos) << plan;
    }
  }
}

// Readings as a sensor's table holds them: x an integer field in thousandths, a row every
// half unit, y jumping about from row to row.
struct Reading {
  int64_t t;
  double v;
};

std::vector<Reading> readings() {
  std::vector<Reading> rows;
  for (int64_t i = 0; i < 20000; ++i) rows.push_back({i * 500, static_cast<double>((i * 7919) % 1000) / 10});
  return rows;
}

// Views of the readings with one, two and three rows a pixel column of an image `width`
// pixels wide, ending at a row and between two rows, past the data and starting before it
// (where one row a column is as many rows as columns, so that the reduced and the full rows
// could fall on either side of a dense band); and the view where a picture's last column
// missed the rows a stroke reaches it from.
std::vector<View> readingViews(int32_t width) {
  std::vector<View> views{{"two or three rows a column, from between rows to a row", 3080, 3480, 0, 100}};
  static const char* const kDensities[] = {"one row a column", "two rows a column", "three rows a column"};
  for (int rows = 1; rows <= 3; ++rows) {
    const double span = 0.5 * rows * width;
    const char* name = kDensities[rows - 1];
    views.push_back({name, 3480 - span, 3480, 0, 100});              // at a row
    views.push_back({name, 3480.2 - span, 3480.2, 0, 100});          // between rows
    views.push_back({name, 9999.5 + 3 - span, 9999.5 + 3, 0, 100});  // past the data
    views.push_back({name, -3, -3 + span, 0, 100});                  // from before it
  }
  return views;
}

// The picture a view of a chart's query paints, read again and reduced for the view by the
// database, is the picture of every row in range: the edge columns keep the rows a pixel-wide
// stroke reaches the image from.
TEST_F(ViewReductionDraw, AQueryReadForAViewPaintsThePictureOfEveryRowOnSqliteAndTheServer) {
  const std::vector<Reading> rows = readings();
  Points every;
  for (const Reading& r : rows) every.push_back({static_cast<double>(r.t) / 1000, r.v});

  testing::TemporaryFolder folder;
  const std::string path = folder.file("readings.db");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_exec(db, "CREATE TABLE r (t INTEGER, v REAL); BEGIN", nullptr, nullptr, nullptr);
  std::string insert = "INSERT INTO r VALUES ";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    char text[64];
    std::snprintf(text, sizeof text, "%s(%lld, %.17g)", i ? "," : "", static_cast<long long>(rows[i].t), rows[i].v);
    insert += text;
  }
  ASSERT_EQ(sqlite3_exec(db, (insert + "; CREATE INDEX r_t ON r (t); COMMIT").c_str(), nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);

  std::vector<std::pair<const char*, ViewQuery>> sources{
      {"SQLite", {ViewQuery::Source::SQLite, path, "SELECT t, v FROM r ORDER BY t"}}};
  const auto server = testing::testServer();
  std::optional<testing::PostgresSession> session;
  if (server) {
    session.emplace(*server);
    const std::string name = session->schema() + ".r";
    session->run("CREATE TABLE " + name + " (t bigint, v double precision); INSERT INTO " + name +
                 insert.substr(std::string("INSERT INTO r").size()) + "; CREATE INDEX r_t ON " + name +
                 " (t); ANALYZE " + name);
    sources.push_back({"the test server", {ViewQuery::Source::PostgreSQL, *server, "SELECT t, v FROM " + name}});
  }

  for (const View& view : readingViews(control.grafico().image().width())) {
    SCOPED_TRACE(std::string(view.name) + " " + std::to_string(view.minX) + " to " + std::to_string(view.maxX));
    const Drawn whole = draw(view, every);
    ASSERT_GT(whole.segments, 0u);
    for (const auto& [source, query] : sources) {
      SCOPED_TRACE(source);
      platform::QueryCancel cancel;
      const Drawn reduced = draw(view, readQueryView(query, columnsOf(view), cancel));
      EXPECT_EQ(differing(whole, reduced), 0u);
      EXPECT_EQ(differing(whole.picture, reduced.picture), 0u);
    }
  }
  if (!server) GTEST_SKIP() << "drawn from SQLite only: TESSIL_TEST_POSTGRES is not set";
}

}  // namespace
}  // namespace tessil::plot
