// drawFromRecordset over a query reduced to its plot's pixel columns: the same extents,
// labels and pixels as over every record, from SQLite files and from the test server.
#include <gtest/gtest.h>

#include <limits>

#include <sqlite3.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "control/curvetta_control.h"
#include "platform/elements/picture_box.h"
#include "platform/recordsets/postgres_recordset.h"
#include "platform/recordsets/sqlite_recordset.h"
#include "platform/runtime/checked_arithmetic.h"
#include "platform/runtime/utf16.h"
#include "reduce/pixel_run_reduction.h"
#include "plot/renderer_mapping.h"
#include "tests/plot/recordset_plot_support.h"
#include "tests/support/bmp_reader.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/test_databases.h"

namespace tessil {
namespace {

// One record: x field (thousandths) and y field; a missing y is NULL.
struct Row {
  int64_t x;
  std::optional<double> y;
};

std::string doubleText(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// The rows in the order given, in an SQLite file, with the order kept in a key.
std::string sqliteTable(const testing::TemporaryFolder& folder, const std::string& name, const std::vector<Row>& rows) {
  const std::string path = folder.file(name + ".db");
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_exec(db,
               "PRAGMA synchronous = OFF; PRAGMA journal_mode = OFF; CREATE TABLE t (n INTEGER PRIMARY KEY, x INTEGER, "
               "y REAL); BEGIN",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO t (x, y) VALUES (?, ?)", -1, &insert, nullptr);
  for (const Row& row : rows) {
    sqlite3_bind_int64(insert, 1, row.x);
    if (row.y)
      sqlite3_bind_double(insert, 2, *row.y);
    else
      sqlite3_bind_null(insert, 2);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return path;
}

// The same table on the test server, with y of the type given.
void serverTable(testing::PostgresSession& session, const std::string& name, const std::vector<Row>& rows,
                 const std::string& yType) {
  session.run("CREATE TABLE " + name + " (n integer PRIMARY KEY, x bigint, y " + yType + ")");
  for (std::size_t start = 0; start < rows.size(); start += 5000) {
    std::string sql = "INSERT INTO " + name + " VALUES ";
    for (std::size_t i = start; i < std::min(rows.size(), start + 5000); ++i) {
      if (i > start) sql += ',';
      sql += "(" + std::to_string(i) + "," + std::to_string(rows[i].x) + "," +
             (rows[i].y ? "'" + doubleText(*rows[i].y) + "'" : std::string("NULL")) + ")";
    }
    session.run(sql);
  }
}

// What a draw leaves: its error, the extents, the ten labels and the surface's pixels.
struct Drawn {
  int32_t error = 0;
  std::array<double, 4> extents{};
  std::array<std::string, 10> labels;
  std::vector<uint8_t> bitmap;
  std::vector<platform::Rgb> pixels;
};

class ReducedDraw : public ::testing::Test {
 protected:
  static control::HostServices services() {
    control::HostServices s;
    s.decimalSeparator = u'.';
    return s;
  }
  Drawn draw(control::Curvetta& control, const std::function<platform::RecordsetRef()>& open, const std::string& bmp) {
    Drawn drawn;
    try {
      control.drawFromRecordset(open(), 1);
    } catch (const platform::RuntimeError& error) {
      drawn.error = error.number();
    }
    drawn.extents = {control.getMinX(), control.getMaxX(), control.getMinY(), control.getMaxY()};
    for (int16_t i = 0; i < 5; ++i) {
      drawn.labels[static_cast<std::size_t>(i)] = platform::toUtf8(control.ejex().item(i).caption());
      drawn.labels[static_cast<std::size_t>(i + 5)] = platform::toUtf8(control.ejey().item(i).caption());
    }
    control.saveGraph(platform::fromUtf8(folder_.file(bmp)));
    drawn.bitmap = testing::readFileBytes(folder_.file(bmp));
    drawn.pixels = control.grafico().image().pixels();
    return drawn;
  }

  // Draws the query both ways on two controls of one size and compares everything; returns
  // how many records the reduction kept.
  std::size_t compare(const std::string& what,
                      const std::function<platform::RecordsetRef(platform::RowReducerRef)>& open, float width = 6495,
                      float height = 4710) {
    SCOPED_TRACE(what);
    control::Curvetta whole(services()), reduced(services());
    whole.resize(width, height);
    reduced.resize(width, height);
    const Drawn expected = draw(
        whole, [&] { return open(nullptr); }, "whole.bmp");
    std::size_t kept = 0;
    const Drawn actual = draw(
        reduced,
        [&] {
          auto records = open(std::make_shared<plot::PixelRunReduction>(1, reduced.grafico().scaleWidth(),
                                                                        reduced.grafico().image().width()));
          kept = std::dynamic_pointer_cast<platform::KeptRecordset>(records)->keptRecords().size();
          return records;
        },
        "reduced.bmp");
    EXPECT_EQ(actual.error, expected.error);
    EXPECT_EQ(actual.extents, expected.extents);
    EXPECT_EQ(actual.labels, expected.labels);
    EXPECT_TRUE(actual.bitmap == expected.bitmap) << "the saved bitmaps differ";
    std::size_t differing = 0;
    for (std::size_t i = 0; i < expected.pixels.size() && i < actual.pixels.size(); ++i)
      differing += !(actual.pixels[i] == expected.pixels[i]);
    EXPECT_EQ(differing, 0u) << "pixels differ";
    return kept;
  }

  // Reduces `sql` on `server` to the plot of a control of the usual size, expecting the
  // reduction to end in error 3146 with this description.
  void expectReductionFails(const std::string& server, const std::string& sql, const std::string& description) {
    control::Curvetta control(services());
    control.resize(6495, 4710);
    platform::PostgresOptions options;
    options.reducer =
        plot::reduceToSurface(control.grafico(), [](const std::vector<std::string>&) { return int16_t{1}; });
    try {
      platform::PostgresRecordset records(server, sql, options);
      ADD_FAILURE() << "the reduction succeeded";
    } catch (const platform::RuntimeError& error) {
      EXPECT_EQ(error.number(), static_cast<int32_t>(platform::ErrorNumber::RecordsetSourceError));
      EXPECT_EQ(error.description(), description);
    }
  }

  testing::TemporaryFolder folder_;
};

// The shapes a query's records take, each a function of its size.
struct Shape {
  const char* name;
  std::vector<Row> (*rows)(int n);
  // How many times the curve passes through a column at most; 0 for no bound.
  int passes = 1;
};

const Shape kShapes[] = {
    {"sorted",
     [](int n) {
       std::vector<Row> rows;
       std::mt19937 random(7);
       for (int i = 0; i < n; ++i)
         rows.push_back({int64_t{i} * 1000, std::sin(i / 300.0) * 50 + (random() % 1000) / 100.0});
       return rows;
     }},
    {"reversed",
     [](int n) {
       std::vector<Row> rows;
       for (int i = n - 1; i >= 0; --i) rows.push_back({int64_t{i} * 37, std::cos(i / 41.0) * 1e6});
       return rows;
     }},
    {"unsorted",
     [](int n) {
       std::vector<Row> rows;
       std::mt19937 random(11);
       for (int i = 0; i < n; ++i)
         rows.push_back({static_cast<int64_t>(random() % 100000), (random() % 2001) / 10.0 - 100});
       return rows;
     },
     0},
    {"duplicate x",
     [](int n) {
       std::vector<Row> rows;
       for (int i = 0; i < n; ++i) rows.push_back({int64_t{i / 7} * 500, double((i * 31) % 17)});
       return rows;
     }},
    {"all y equal",
     [](int n) {
       std::vector<Row> rows;
       for (int i = 0; i < n; ++i) rows.push_back({int64_t{i} * 1000, 4.25});
       return rows;
     }},
    // Up, back down a quarter and up again: the right half's columns are passed three
    // times, so their records are not consecutive, yet each pass through one is a run
    // with its lowest and highest inside.
    {"there and back",
     [](int n) {
       std::vector<Row> rows;
       std::mt19937 random(5);
       for (int i = 0; i < n; ++i) {
         const int64_t x = i < n / 2 ? i : i < 3 * n / 4 ? n - i : i - n / 2;
         rows.push_back({x * 1000, std::sin(i / 500.0) * 30 + (random() % 1000) / 50.0});
       }
       return rows;
     },
     3},
    {"a spike in one column",
     [](int n) {
       std::vector<Row> rows;
       for (int i = 0; i < n; ++i) rows.push_back({int64_t{i} * 10, i == n / 2 ? 1e4 : (i % 2) * 0.5});
       return rows;
     }},
};

const int kSizes[] = {2, 3, 50, 1000, 32767};

TEST_F(ReducedDraw, EveryShapeAndSizeFromSqliteDrawsTheSamePixelsLabelsAndExtents) {
  int tables = 0;
  for (const Shape& shape : kShapes) {
    for (const int n : kSizes) {
      const std::string path = sqliteTable(folder_, "t" + std::to_string(tables++), shape.rows(n));
      const std::size_t kept = compare(
          std::string(shape.name) + ", " + std::to_string(n) + " records", [&](platform::RowReducerRef reducer) {
            platform::SqliteOptions options;
            options.reducer = std::move(reducer);
            return std::make_shared<platform::SqliteRecordset>(path, "SELECT x, y FROM t ORDER BY n", options);
          });
      // A surface 368 pixels wide keeps at most four records a column for each pass through
      // it, and a few beyond its edges.
      if (shape.passes > 0) {
        EXPECT_LE(kept, 4u * 370 * static_cast<unsigned>(shape.passes)) << shape.name << " " << n;
      }
    }
  }
}

TEST_F(ReducedDraw, NarrowAndWideSurfacesAndErrorsGiveWhatTheWholeQueryGives) {
  struct Case {
    const char* what;
    std::vector<Row> rows;
  };
  std::vector<Row> withNull = kShapes[0].rows(5000);
  withNull[3000].y.reset();
  std::vector<Row> oneX(400, Row{5000, 1});
  oneX[100].y = 9;
  const Case cases[] = {
      {"a NULL y in the middle", withNull},
      {"one x everywhere: division by zero", oneX},
      {"one record", {{3000, 7}}},
      {"far beyond the single range", {{0, 1}, {1, 2}, {1000000000000000000, 3}, {2, 1}}},
  };
  for (const Case& c : cases) {
    const std::string path = sqliteTable(folder_, "c", c.rows);
    const auto open = [&](platform::RowReducerRef reducer) {
      platform::SqliteOptions options;
      options.reducer = std::move(reducer);
      return std::make_shared<platform::SqliteRecordset>(path, "SELECT x, y FROM t ORDER BY n", options);
    };
    compare(c.what, open);
    std::filesystem::remove(path);
  }
  // The reduction needs the query's last x before it reduces: every kind of value there
  // places the records (or fails the draw) as the whole query does.
  const std::string ends = sqliteTable(folder_, "ends", kShapes[0].rows(3000));
  for (const std::string lastX : {"x", "x * 1.0", "CAST(x AS TEXT)", "'end'", "NULL", "X'00'"}) {
    compare("last x " + lastX, [&](platform::RowReducerRef reducer) {
      platform::SqliteOptions options;
      options.reducer = std::move(reducer);
      return std::make_shared<platform::SqliteRecordset>(
          ends, "SELECT CASE WHEN n = (SELECT max(n) FROM t) THEN " + lastX + " ELSE x END, y FROM t ORDER BY n",
          options);
    });
  }
  const std::string path = sqliteTable(folder_, "sizes", kShapes[0].rows(20000));
  for (const auto& [width, height] : std::vector<std::pair<float, float>>{{600, 600}, {30000, 9000}}) {
    compare(
        "a surface of " + std::to_string(int(width)) + " twips",
        [&](platform::RowReducerRef reducer) {
          platform::SqliteOptions options;
          options.reducer = std::move(reducer);
          return std::make_shared<platform::SqliteRecordset>(path, "SELECT x, y FROM t ORDER BY n", options);
        },
        width, height);
  }
}

// More records than the control draws: the reduced draw against every record drawn with the
// renderer's mapping and the same Line.
TEST_F(ReducedDraw, AHundredThousandRecordsDrawAsEveryRecordThroughTheSameMapping) {
  const std::vector<Row> rows = kShapes[0].rows(100000);
  const std::string path = sqliteTable(folder_, "large", rows);
  control::Curvetta reduced(services());
  reduced.resize(6495, 4710);
  platform::SqliteOptions options;
  options.reducer =
      plot::reduceToSurface(reduced.grafico(), [](const std::vector<std::string>&) { return int16_t{1}; });
  reduced.drawFromRecordset(std::make_shared<platform::SqliteRecordset>(path, "SELECT x, y FROM t ORDER BY n", options),
                            1);

  double lowY = *rows[0].y, highY = *rows[0].y;
  for (const Row& row : rows) lowY = std::min(lowY, *row.y), highY = std::max(highY, *row.y);
  EXPECT_EQ(reduced.getMinX(), 0);
  EXPECT_EQ(reduced.getMaxX(), 99999);
  EXPECT_EQ(reduced.getMinY(), lowY);
  EXPECT_EQ(reduced.getMaxY(), highY + 10);

  platform::PictureBox reference("reference");
  reference.setWidth(reduced.grafico().width());
  reference.setHeight(reduced.grafico().height());
  reference.cls();
  const auto mapping =
      plot::RendererMapping::fromExtents(reference.scaleWidth(), reference.scaleHeight(), 0, 99999, lowY, highY, 10);
  for (std::size_t i = 1; i < rows.size(); ++i)
    reference.line(platform::toSingle(mapping.mapX(rows[i - 1].x / 1000.0)),
                   platform::toSingle(mapping.mapY(*rows[i - 1].y)),
                   platform::toSingle(mapping.mapX(rows[i].x / 1000.0)), platform::toSingle(mapping.mapY(*rows[i].y)));
  EXPECT_TRUE(reference.image().pixels() == reduced.grafico().image().pixels());
}

TEST_F(ReducedDraw, TheServerReducesEveryShapeAsTheWholeQueryDraws) {
  const auto server = testing::testServer();
  if (!server) GTEST_SKIP() << "no PostgreSQL test server: TESSIL_TEST_POSTGRES is not set";
  testing::PostgresSession session(*server);
  int tables = 0;
  // double precision and numeric reduce in the server's SQL; real comes to the client.
  for (const char* yType : {"double precision", "numeric", "real"}) {
    for (const Shape& shape : kShapes) {
      for (const int n : {2, 1000, 32767}) {
        if (std::string(yType) != "double precision" && n == 32767) continue;
        const std::string table = session.schema() + ".t" + std::to_string(tables++);
        std::vector<Row> rows = shape.rows(n);
        if (std::string(yType) == "real")
          for (Row& row : rows) row.y = static_cast<float>(*row.y);
        serverTable(session, table, rows, yType);
        compare(std::string(shape.name) + ", " + std::to_string(n) + " records, y " + yType,
                [&](platform::RowReducerRef reducer) {
                  platform::PostgresOptions settings;
                  settings.reducer = std::move(reducer);
                  return std::make_shared<platform::PostgresRecordset>(
                      *server, "SELECT x, y FROM " + table + " ORDER BY n", settings);
                });
      }
    }
  }
}

TEST_F(ReducedDraw, TheServerReducesInThreeRoundTripsAndKeepsTheErrorsOfTheWholeQuery) {
  const auto server = testing::testServer();
  if (!server) GTEST_SKIP() << "no PostgreSQL test server: TESSIL_TEST_POSTGRES is not set";
  testing::PostgresSession session(*server);
  std::vector<Row> rows = kShapes[0].rows(20000);
  serverTable(session, session.schema() + ".big", rows, "double precision");
  control::Curvetta control(services());
  control.resize(6495, 4710);
  platform::PostgresOptions options;
  options.reducer =
      plot::reduceToSurface(control.grafico(), [](const std::vector<std::string>&) { return int16_t{1}; });
  platform::PostgresRecordset records(*server, "SELECT x, y FROM " + session.schema() + ".big ORDER BY n", options);
  EXPECT_EQ(records.roundTrips(), 3u);
  EXPECT_LE(records.keptRecords().size(), 4u * 370);

  // Records whose columns come again are reduced by runs in SQL, in the same three trips.
  const Shape& thereAndBack = kShapes[5];
  serverTable(session, session.schema() + ".back", thereAndBack.rows(20000), "double precision");
  platform::PostgresRecordset back(*server, "SELECT x, y FROM " + session.schema() + ".back ORDER BY n", options);
  EXPECT_EQ(back.roundTrips(), 3u);

  std::vector<Row> holed = rows;
  holed[777].y.reset();
  std::vector<Row> edges = rows;
  for (const std::size_t i : {0, 1, 2}) edges[i].y.reset();
  int tables = 0;
  for (const auto& [what, table] :
       {std::pair{"a NULL y", &holed}, std::pair{"NULL y in the first three records", &edges}}) {
    const std::string name = session.schema() + ".holed" + std::to_string(tables++);
    serverTable(session, name, *table, "double precision");
    compare(what, [&](platform::RowReducerRef reducer) {
      platform::PostgresOptions settings;
      settings.reducer = std::move(reducer);
      return std::make_shared<platform::PostgresRecordset>(*server, "SELECT x, y FROM " + name + " ORDER BY n",
                                                           settings);
    });
  }
}

// Rows are numbered in one reading of the query and fetched from another: a query that
// reads differently each time is refused rather than reduced from two different results.
TEST_F(ReducedDraw, TheServerRefusesAQueryWhoseRowsChangeBetweenReadings) {
  const auto server = testing::testServer();
  if (!server) GTEST_SKIP() << "no PostgreSQL test server: TESSIL_TEST_POSTGRES is not set";
  expectReductionFails(*server,
                       "SELECT g * 1000 AS x, g AS y FROM generate_series(1, 20000) g WHERE random() < 0.5 ORDER BY g",
                       "the query gave other rows on a second reading");
  // As many rows each time, with other values: the rows fetched by number are not those
  // the numbering reading kept, by the fetches and by the one statement that finds runs
  // (x passing each column again and again, too many rows to fetch).
  for (const char* x : {"g", "g % 1000"}) {
    SCOPED_TRACE(x);
    expectReductionFails(*server,
                         std::string("SELECT ") + x +
                             " AS x, CASE WHEN random() < 0.5 THEN 0 ELSE 1000 END AS y "
                             "FROM generate_series(1, 300000) g",
                         "the query gave other rows on a second reading");
  }
  // A role that could write server files is refused before the reduction reads anything.
  if (const auto admin = testing::testServerAdmin()) {
    control::Curvetta control(services());
    control.resize(6495, 4710);
    platform::PostgresOptions options;
    options.reducer =
        plot::reduceToSurface(control.grafico(), [](const std::vector<std::string>&) { return int16_t{1}; });
    try {
      platform::PostgresRecordset records(*admin, "SELECT 1, 2", options);
      ADD_FAILURE() << "a superuser's reduction ran";
    } catch (const platform::RuntimeError& error) {
      EXPECT_NE(error.description().find("is a superuser"), std::string::npos) << error.description();
    }
  }
}

// SQLite reads the query twice as well, for its ends and then through the reducer: other x
// the second time would be reduced on columns of the first.
TEST_F(ReducedDraw, SqliteRefusesAQueryWhoseXChangesBetweenReadings) {
  const std::string database = folder_.file("volatile.db");
  testing::runSqliteScript(database, "CREATE TABLE unused (x);");
  control::Curvetta control(services());
  control.resize(6495, 4710);
  platform::SqliteOptions options;
  options.reducer =
      plot::reduceToSurface(control.grafico(), [](const std::vector<std::string>&) { return int16_t{1}; });
  const std::string steady = "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 30000) ";
  EXPECT_NO_THROW(platform::SqliteRecordset(database, steady + "SELECT i, random() FROM s", options));
  try {
    platform::SqliteRecordset records(database, steady + "SELECT i + abs(random() % 2), i FROM s", options);
    ADD_FAILURE() << "the reduction succeeded";
  } catch (const platform::RuntimeError& error) {
    EXPECT_EQ(error.description(), "the query gave other rows on a second reading");
  }
}

// A connection the server ends while it reduces ends the reduction with the server's own
// farewell, promptly. (Its backend is ended rather than the server stopped, so that the
// other tests of the server go on.)
TEST_F(ReducedDraw, AConnectionEndedWhileTheServerReducesEndsTheReductionWithItsMessage) {
  using namespace std::chrono_literals;
  const auto server = testing::testServer();
  if (!server) GTEST_SKIP() << "no PostgreSQL test server: TESSIL_TEST_POSTGRES is not set";
  testing::PostgresSession other(*server);
  // Seconds of work for the server; its grouping statement is ended as soon as it is seen.
  std::thread ender([&] {
    const auto giveUp = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < giveUp &&
           other.scalar("SELECT count(*) FROM (SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE pid <> "
                        "pg_backend_pid() AND query LIKE '%tessil_n%3000001%') AS ended") == "0")
      std::this_thread::sleep_for(20ms);
  });
  const auto began = std::chrono::steady_clock::now();
  expectReductionFails(*server, "SELECT g::bigint * 1000 AS x, sin(g / 1000.0) AS y FROM generate_series(1, 3000001) g",
                       "terminating connection due to administrator command");
  EXPECT_LT(std::chrono::steady_clock::now() - began, 10s);
  ender.join();
}

// The server's SQL places an x that is not an integer as PixelColumns does, through every
// rule for a t beyond single precision, far outside the surface, or near zero; a row that
// cannot be placed is kept as it is. Its rows are those the reducer keeps of every row,
// also where a column is passed again after more rows than are fetched to be reduced here,
// so that the runs are found in SQL.
TEST_F(ReducedDraw, TheServerKeepsTheRowsTheReducerKeepsForAnyX) {
  const auto server = testing::testServer();
  if (!server) GTEST_SKIP() << "no PostgreSQL test server: TESSIL_TEST_POSTGRES is not set";
  const std::string thereAndBack =
      "SELECT (CASE WHEN g < 200000 THEN g WHEN g < 300000 THEN 400000 - g ELSE g - 200000 END)::bigint * 1000 AS x, "
      "sin(g / 700.0) * 30 + (g::bigint * 7919 % 1000) / 50.0 AS y FROM generate_series(0, 399999) g ORDER BY g";
  const std::string queries[] = {
      thereAndBack,
      "SELECT x, y FROM (SELECT g::numeric AS n, (g * 0.37)::float8 AS x, 50 * sin(g / 40.0) AS y "
      "FROM generate_series(1, 20000) g UNION ALL VALUES (5000.5, '1e40'::float8, 1::float8), (7000.5, 'NaN', 2), "
      "(9000.5, 'Infinity', 3), (11000.5, 100, 'Infinity'), (12000.5, 200, '1e301'), (13000.5, '-1e35', 4), "
      "(14000.5, '-1e28', 5), (15000.5, NULL, 6)) v(n, x, y) ORDER BY n",
      "SELECT x, y FROM (SELECT g::numeric AS n, g / 20.0 AS x, cos(g / 30.0) AS y FROM generate_series(0, 20000) g "
      "UNION ALL VALUES (0.1, 1e-40, 9::float8), (0.2, -1e-47, 7), (0.3, 1e-300, 3), (0.4, -1e-40, -9), (0.5, 0, 2), "
      "(500.5, 1e-41, NULL)) v(n, x, y) ORDER BY n",
  };
  control::Curvetta control(services());
  control.resize(6495, 4710);
  const auto reduction = [&] {
    return std::make_shared<plot::PixelRunReduction>(1, control.grafico().scaleWidth(),
                                                     control.grafico().image().width());
  };
  for (const std::string& sql : queries) {
    SCOPED_TRACE(sql);
    platform::PostgresOptions options;
    // The whole query is read for comparison, past the most a draw reads.
    options.limits.mostRecords = std::numeric_limits<std::size_t>::max();
    platform::PostgresRecordset whole(*server, sql, options);
    whole.moveLast(0);
    const platform::KeptRecords& all = whole.keptRecords();
    // The reducer over every row, as the client reads them (reals or NULLs here).
    const auto row = [&](std::size_t r) {
      platform::KeptRow kept;
      for (int16_t f = 0; f < 2; ++f) {
        double number = 0;
        if (all.number(r, f, number))
          kept.addReal(number);
        else
          kept.addNull();
      }
      return kept;
    };
    const auto reducer = reduction();
    platform::KeptRecords expected(2);
    reducer->begin({"x", "y"}, row(0), row(all.size() - 1));
    for (std::size_t r = 0; r < all.size(); ++r) reducer->add(row(r), expected);
    reducer->end(expected);

    options.reducer = reduction();
    platform::PostgresRecordset reduced(*server, sql, options);
    const platform::KeptRecords& actual = reduced.keptRecords();
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t r = 0; r < actual.size(); ++r) {
      for (int16_t f = 0; f < 2; ++f) {
        double want = 0, got = 0;
        const bool wanted = expected.number(r, f, want), gotten = actual.number(r, f, got);
        EXPECT_EQ(gotten, wanted) << "row " << r << " field " << f;
        if (wanted && gotten) {
          EXPECT_TRUE(want == got || (std::isnan(want) && std::isnan(got))) << "row " << r << " field " << f;
        }
      }
    }
    if (sql == thereAndBack) continue;  // beyond what the control draws unreduced
    compare("the whole query against its reduction", [&](platform::RowReducerRef reducer) {
      platform::PostgresOptions settings;
      settings.reducer = std::move(reducer);
      return std::make_shared<platform::PostgresRecordset>(*server, sql, settings);
    });
  }
}

}  // namespace
}  // namespace tessil
