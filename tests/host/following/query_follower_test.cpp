// Following a growing table, with a second process writing to a real SQLite file and to the
// test server while the follower reads.
#include "host/following/query_follower.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "control/curvetta_control.h"
#include "platform/component/host/object_creation.h"
#include "platform/runtime/runtime_error.h"
#include "tessil/curvetta.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/test_databases.h"

namespace tessil::host {
namespace {

using namespace std::chrono_literals;
using testing::TemporaryFolder;

// The plot surface of a new control is 368 pixels wide: four points a column, and one on
// each side of the image.
constexpr std::size_t kMostKeptPoints = 4 * (368 + 2);

// The tests that count pixel columns rely on this control having a plot 368 pixels wide, so a
// change of the size set here has to be matched in kMostKeptPoints and in the column sums of the
// sliding view test.
struct Control {
  Control() : control(platform::createObject(TESSIL_LIBRARY_FILE, kCurvettaClassId)) {
    control.resize(6495, 4710);
    control.show();
  }
  // Calls a member that takes no arguments by its name. The extents come back in thousandths of
  // the stored x: a last row at x = 99000 reads as 99.
  double get(const char* member) { return platform::toDouble(control.call(member)); }
  // The bounds go by position, the two of x before the two of y.
  void setView(double minX, double maxX, double minY, double maxY) {
    const platform::Variant bounds[] = {platform::Variant::real(minX), platform::Variant::real(maxX),
                                        platform::Variant::real(minY), platform::Variant::real(maxY)};
    control.call("setView", bounds);
  }
  ChartControl control;
};

// Runs `script` in a second process: python3 with the database file as its argument.
void writeSqlite(const std::string& path, const std::string& script) {
  // The shell sees the script and the path inside single quotes, so neither may hold one; strings
  // in a script take double quotes. The commit is needed because Python's sqlite3 opens a
  // transaction before an INSERT or DELETE and drops it if the process ends without one.
  const std::string command =
      "python3 -c 'import sqlite3, sys\n"
      "db = sqlite3.connect(sys.argv[1])\n" +
      script + "\ndb.commit()' '" + path + "'";
  // std::system waits for the process to end, so the rows are committed before the next poll. A
  // failed ASSERT leaves this helper but not the test that called it.
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Appends rows x = 1000 i, y = i % 50 for i from `from` to `to` - 1.
void appendRows(const std::string& path, int from, int to) {
  writeSqlite(path, "db.executemany(\"INSERT INTO t VALUES (?, ?)\", [(1000 * i, i % 50) for i in range(" +
                        std::to_string(from) + ", " + std::to_string(to) + ")])");
}

// `folder` must stay declared before `path`, whose initializer asks it for the file name; both are
// ready when the constructor's body writes the first hundred rows, x = 0 to 99000.
struct SqliteTable {
  SqliteTable() {
    testing::runSqliteScript(path, "CREATE TABLE t (x INTEGER, y REAL);");
    appendRows(path, 0, 100);
  }
  // The text ends in a semicolon and names no order, and the follower still has to narrow it to
  // the later rows, as the row counts below require.
  FollowedQuery query() const { return {.query = {plot::ViewQuery::Source::SQLite, path, "SELECT x, y FROM t;"}}; }
  TemporaryFolder folder;
  std::string path = folder.file("readings.db");
};

TEST(QueryFollower, ReadsOnlyTheRowsPastTheLastOneSeen) {
  SqliteTable table;
  Control chart;
  // With an interval of 0ms a poll is due whenever it is called, so the test needs no waiting.
  QueryFollower follower(table.query(), 0ms);
  const FollowStep first = follower.start(chart.control);
  EXPECT_TRUE(first.drawn);
  EXPECT_EQ(chart.get("getMaxX"), 99);
  EXPECT_EQ(follower.rowsRead(), 100u);

  appendRows(table.path, 100, 150);
  const uint64_t statements = follower.statements();
  const FollowStep grown = follower.poll(chart.control);
  EXPECT_TRUE(grown.drawn);
  EXPECT_EQ(chart.get("getMaxX"), 149);
  // The rows below x = 99000 were not read again, so a minimum of 0 shows that the points from the
  // first read are still kept.
  EXPECT_EQ(chart.get("getMinX"), 0);
  // The new rows and the last one seen before them, in one statement.
  EXPECT_EQ(follower.rowsRead(), 100u + 51u);
  EXPECT_EQ(follower.statements(), statements + 1);

  const FollowStep same = follower.poll(chart.control);
  EXPECT_TRUE(same.read);
  EXPECT_FALSE(same.drawn) << "nothing new: the chart is left alone";
  // The one row more is x = 149000, read again although nothing follows it. Finding it again is
  // how the follower can tell that the table has not lost its end.
  EXPECT_EQ(follower.rowsRead(), 151u + 1u);
}

TEST(QueryFollower, ReadsWhenTheIntervalHasPassedOnItsClock) {
  SqliteTable table;
  Control chart;
  auto now = std::chrono::steady_clock::time_point{};
  // The clock captures `now` by reference, so adding to it moves the follower's time; `now` has to
  // outlive the follower.
  QueryFollower follower(table.query(), 1h, [&] { return now; });
  follower.start(chart.control);
  appendRows(table.path, 100, 110);
  now += 59min;
  EXPECT_FALSE(follower.poll(chart.control).read);
  // Exactly one hour since the start: an elapsed time equal to the interval counts as passed, and
  // the poll refused at 59 minutes did not start the interval anew.
  now += 1min;
  EXPECT_TRUE(follower.poll(chart.control).drawn);
  EXPECT_EQ(chart.get("getMaxX"), 109);
}

TEST(QueryFollower, KeepsAtMostFourPointsAColumnHoweverLongTheTableGrows) {
  SqliteTable table;
  Control chart;
  QueryFollower follower(table.query(), 0ms);
  follower.start(chart.control);
  for (int append = 1; append <= 20; ++append) {
    // The first append writes i = 1000 to 1999 and the last 20000 to 20999. With the first hundred
    // that makes 20100 rows, against a limit of 4 * 370 = 1480 kept points.
    appendRows(table.path, append * 1000, append * 1000 + 1000);
    ASSERT_TRUE(follower.poll(chart.control).drawn);
    EXPECT_LE(follower.keptPoints(), kMostKeptPoints) << "after append " << append;
  }
  EXPECT_EQ(chart.get("getMaxX"), 20999);
  EXPECT_EQ(chart.get("getMaxY"), 49 + 10) << "the extreme y of every column is kept";
}

TEST(QueryFollower, AViewThatShowedTheEndSlidesAndOnlyNewColumnsChange) {
  SqliteTable table;
  Control chart;
  // Room on the right: the new rows land in columns of their own.
  chart.setView(0, 200, -1, 60);
  // The view is set before the start, so the first read already sorts its points into the columns
  // of 0 to 200.
  QueryFollower follower(table.query(), 0ms);
  follower.start(chart.control);

  appendRows(table.path, 100, 120);
  const FollowStep inside = follower.poll(chart.control);
  EXPECT_TRUE(inside.drawn);
  EXPECT_FALSE(inside.wholeControl);
  // x 99 to 119 of 0 to 200 on 368 pixels: columns 182 to 219 or so, nowhere near the left.
  EXPECT_GT(inside.changedColumns.left, 150);
  // The limits of 150 and 240 leave some room round columns 182 and 219, since a drawn line may
  // touch pixels beside its points.
  EXPECT_LT(inside.changedColumns.left + inside.changedColumns.width, 240);
  EXPECT_EQ(chart.get("getViewMaxX"), 200);

  // The last row is now x = 259, outside the view. Sliding moves the whole picture, so the step
  // reports the whole control and not a range of columns.
  appendRows(table.path, 120, 260);
  const FollowStep past = follower.poll(chart.control);
  EXPECT_TRUE(past.wholeControl);
  // By whole pixel columns of 200 / 368: the last row at the right edge or within a column
  // of it.
  const double column = 200.0 / 368;
  // From 200 the edge has to move by 59, which is 59 / 0.5435 = 108.6 columns; rounded up to 109
  // it lands at about 259.24.
  EXPECT_GE(chart.get("getViewMaxX"), 259);
  EXPECT_LT(chart.get("getViewMaxX"), 259 + column);
  EXPECT_NEAR(chart.get("getViewMaxX") - chart.get("getViewMinX"), 200, 1e-9) << "the view keeps its width";
  EXPECT_LE(follower.keptPoints(), kMostKeptPoints);
}

TEST(QueryFollower, ATableThatLostRowsIsReadWholeAgainAndTheUserTold) {
  // Filled again below the last x, and above it: the rows at the last x are gone either way.
  for (const int restart : {0, 500}) {
    SCOPED_TRACE(restart);
    SqliteTable table;
    Control chart;
    QueryFollower follower(table.query(), 0ms);
    follower.start(chart.control);
    writeSqlite(table.path, "db.execute(\"DELETE FROM t\")");
    appendRows(table.path, restart, restart + 30);
    // Reading on from x = 99000 finds no row when restart is 0, and thirty rows when it is 500,
    // none of them at 99000. In both cases the missing row is the sign that the kept points no
    // longer match the table.
    const FollowStep step = follower.poll(chart.control);
    EXPECT_TRUE(step.drawn);
    EXPECT_NE(step.notice.find("lost rows"), std::string::npos) << step.notice;
    // For a restart at 500 this fails if old points stay among the new ones, as the minimum would
    // still be 0.
    EXPECT_EQ(chart.get("getMinX"), restart);
    EXPECT_EQ(chart.get("getMaxX"), restart + 29);
    // Following goes on from the new last row, so these ten rows are an ordinary growth with
    // nothing to tell.
    appendRows(table.path, restart + 30, restart + 40);
    const FollowStep next = follower.poll(chart.control);
    EXPECT_TRUE(next.notice.empty()) << "told once";
    EXPECT_EQ(chart.get("getMaxX"), restart + 39);
  }
}

TEST(QueryFollower, LateRowsAreDrawnFromTheNextWholeReadAndTheUserToldOnce) {
  SqliteTable table;
  Control chart;
  chart.setView(0, 100, -1, 60);
  QueryFollower follower(table.query(), 0ms);
  follower.start(chart.control);
  writeSqlite(table.path, "db.execute(\"INSERT INTO t VALUES (50500, 55)\")");
  const FollowStep missed = follower.poll(chart.control);
  EXPECT_FALSE(missed.drawn) << "below the last x: not among the rows read";
  // The largest y, with the fixed ticks' headroom.
  EXPECT_EQ(chart.get("getMaxY"), 49 + 10);

  // Points are kept by column, and another x range has other columns, so this poll reads the whole
  // query and comes upon the row at x = 50500.
  chart.setView(0, 120, -1, 60);
  const FollowStep whole = follower.poll(chart.control);
  EXPECT_TRUE(whole.drawn);
  EXPECT_NE(whole.notice.find("below the last one"), std::string::npos) << whole.notice;
  EXPECT_EQ(chart.get("getMaxY"), 55 + 10);

  // A second late row with a y of its own, 56, proves that this whole read took place too, even
  // though its notice stays empty.
  writeSqlite(table.path, "db.execute(\"INSERT INTO t VALUES (20500, 56)\")");
  chart.setView(0, 110, -1, 60);
  const FollowStep again = follower.poll(chart.control);
  EXPECT_EQ(chart.get("getMaxY"), 56 + 10);
  EXPECT_TRUE(again.notice.empty()) << "told once";
}

TEST(QueryFollower, AFailedReadKeepsThePictureAndTheNextOneTriesAgain) {
  SqliteTable table;
  Control chart;
  QueryFollower follower(table.query(), 0ms);
  follower.start(chart.control);
  // Held by value, unlike `after` below, so that it keeps the picture from before the failed poll.
  const platform::Bitmap before = chart.control.elementTree().grafico().image();
  const std::string aside = table.path + ".aside";
  // On Linux a connection left open would go on reading the renamed file, so the error expected
  // here also requires the follower to look the path up again for its read.
  std::filesystem::rename(table.path, aside);
  try {
    follower.poll(chart.control);
    ADD_FAILURE() << "a missing file is an error";
  } catch (const platform::RuntimeError& error) {
    EXPECT_EQ(error.number(), static_cast<int32_t>(platform::ErrorNumber::RecordsetSourceError));
  }
  const platform::Bitmap& after = chart.control.elementTree().grafico().image();
  for (int32_t x = 0; x < after.width(); x += 7)
    for (int32_t y = 0; y < after.height(); y += 3) ASSERT_EQ(after.pixel(x, y), before.pixel(x, y));
  std::filesystem::rename(aside, table.path);
  appendRows(table.path, 100, 105);
  // The failed poll must not have lost the follower's place or its points: the five rows added
  // since are drawn after the file returns.
  EXPECT_TRUE(follower.poll(chart.control).drawn);
  EXPECT_EQ(chart.get("getMaxX"), 104);
}

// PostgreSQL: a psql process writes to the test server.
struct PostgresTable {
  explicit PostgresTable(const std::string& server) : server(server), session(server) {
    session.run("CREATE TABLE t (x bigint, y double precision)");
    // generate_series includes both ends, unlike Python's range, so 0 to 99 is a hundred rows.
    session.run("INSERT INTO t SELECT 1000 * i, i % 50 FROM generate_series(0, 99) AS i");
  }
  // The statement stands inside single quotes for the shell, so `sql` may not contain one; text in
  // it is written between $$ marks, which the single quotes also keep the shell from expanding.
  // psql is a connection of its own and has to be pointed at the session's schema, and -X keeps a
  // personal start-up file out of the run.
  void write(const std::string& sql) {
    const std::string command =
        "psql -X -q -v ON_ERROR_STOP=1 '" + server + "' -c 'SET search_path TO " + session.schema() + "; " + sql + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  // The table is named with its schema because the query must not depend on the search path of the
  // connection that runs it. An empty channel means polling by the interval.
  FollowedQuery query(std::string channel = {}) const {
    return {.query = {plot::ViewQuery::Source::PostgreSQL, server, "SELECT x, y FROM " + session.schema() + ".t"},
            .notifyChannel = std::move(channel)};
  }
  std::string server;
  testing::PostgresSession session;
};

TEST(QueryFollower, FollowsAPostgresTable) {
  const auto server = testing::testServer();
  if (!server) GTEST_SKIP() << "no test server";
  PostgresTable table(*server);
  Control chart;
  QueryFollower follower(table.query(), 0ms);
  follower.start(chart.control);
  table.write("INSERT INTO t SELECT 1000 * i, i % 50 FROM generate_series(100, 149) AS i");
  EXPECT_TRUE(follower.poll(chart.control).drawn);
  EXPECT_EQ(chart.get("getMaxX"), 149);
  EXPECT_EQ(follower.rowsRead(), 100u + 51u);
}

TEST(QueryFollower, ReadsOnANotificationOfItsChannelAndOnlyThen) {
  const auto server = testing::testServer();
  if (!server) GTEST_SKIP() << "no test server";
  PostgresTable table(*server);
  Control chart;
  // Any name is one channel: quoted as an identifier, never spliced.
  const std::string channel = "readings \"; DROP TABLE t; --";
  // The interval of 0ms would make any poll due, so a poll that does not read can be put down to
  // the channel alone.
  QueryFollower follower(table.query(channel), 0ms);
  follower.start(chart.control);
  const uint64_t statements = follower.statements();
  table.write("INSERT INTO t VALUES (150000, 7)");
  EXPECT_FALSE(follower.poll(chart.control).read) << "no notification, no read, whatever the interval";
  EXPECT_EQ(follower.statements(), statements);

  // pg_notify takes the channel as a text value, while LISTEN takes an identifier in which the
  // double quote must be doubled; the two meet only if the follower quotes the name exactly.
  table.write("SELECT pg_notify($$readings \"; DROP TABLE t; --$$, $$$$)");
  const FollowStep step = follower.poll(chart.control, 30s);
  EXPECT_TRUE(step.drawn);
  EXPECT_EQ(chart.get("getMaxX"), 150);
  // The hundred first rows and the one inserted: the table is still there, so the DROP TABLE
  // within the channel's name was not run.
  EXPECT_EQ(table.session.scalar("SELECT count(*) FROM t"), "101");
}

// The server stopped while followed: each read fails with the recordset error and the
// picture stays; once the server is back the next read works, listening again first.
TEST(QueryFollower, ALostServerFailsEachReadUntilItIsBack) {
  const auto disposable = testing::disposableServer();
  const auto control = testing::disposableServerControl();
  if (!disposable || !control) GTEST_SKIP() << "no disposable test server (run under scripts/with-postgres)";
  const testing::DisposableServerLease lease;
  const std::string start = *control + " start", stop = *control + " stop";
  ASSERT_EQ(std::system(start.c_str()), 0);
  for (const std::string channel : {"", "readings"}) {
    SCOPED_TRACE(channel.empty() ? "polling" : "listening");
    Control chart;
    // The rows come from generate_series and not from a table, so the query gives the same hundred
    // after a restart with nothing to set up again.
    QueryFollower follower({.query = {plot::ViewQuery::Source::PostgreSQL, *disposable,
                                      "SELECT g * 1000, g % 7 FROM generate_series(0, 99) AS g"},
                            .notifyChannel = channel},
                           0ms);
    follower.start(chart.control);
    const platform::Bitmap before = chart.control.elementTree().grafico().image();
    ASSERT_EQ(std::system(stop.c_str()), 0);
    // The first attempt meets a connection that was lost, the second a server that cannot be
    // reached; both must raise the same error. For the listening case this also means that a dead
    // connection is not taken for a quiet channel.
    for (int attempt = 0; attempt < 2; ++attempt) {
      try {
        follower.poll(chart.control, 10s);
        ADD_FAILURE() << "a stopped server is an error";
      } catch (const platform::RuntimeError& error) {
        EXPECT_EQ(error.number(), static_cast<int32_t>(platform::ErrorNumber::RecordsetSourceError));
      }
    }
    const platform::Bitmap& after = chart.control.elementTree().grafico().image();
    for (int32_t x = 0; x < after.width(); x += 5)
      for (int32_t y = 0; y < after.height(); y += 3) ASSERT_EQ(after.pixel(x, y), before.pixel(x, y));
    ASSERT_EQ(std::system(start.c_str()), 0);
    // No notification is sent after the restart, yet the listening follower must read as well: one
    // sent while it was cut off would never reach it.
    EXPECT_TRUE(follower.poll(chart.control).read);
    EXPECT_EQ(chart.get("getMaxX"), 99);
  }
}

}  // namespace
}  // namespace tessil::host
