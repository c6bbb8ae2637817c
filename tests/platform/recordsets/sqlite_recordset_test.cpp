// The SQLite source: storage classes, read-only opening, SQLite's own errors.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <limits>

#include "platform/runtime/runtime_error.h"
#include "platform/recordsets/sqlite_recordset.h"
#include "tests/support/bmp_reader.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/test_databases.h"

namespace tessil {
namespace {

using platform::ErrorNumber;
using platform::RuntimeError;
using platform::SqliteRecordset;
using platform::Variant;
using platform::VariantType;

constexpr int32_t kSourceError = static_cast<int32_t>(ErrorNumber::RecordsetSourceError);

RuntimeError failure(const std::function<void()>& call) {
  try {
    call();
  } catch (const RuntimeError& error) {
    return error;
  }
  ADD_FAILURE() << "no error";
  return RuntimeError(0, "");
}

class SqliteRecordsetTest : public ::testing::Test {
 protected:
  std::string database(const std::string& sql) {
    testing::runSqliteScript(path_, sql);
    return path_;
  }
  // The error of opening `sql` on the test database.
  RuntimeError openError(const std::string& sql, platform::SqliteOptions options = {}) {
    try {
      SqliteRecordset records(path_, sql, options);
    } catch (const RuntimeError& error) {
      return error;
    }
    ADD_FAILURE() << "no error for " << sql;
    return RuntimeError(0, "");
  }

  testing::TemporaryFolder folder_;
  std::string path_ = folder_.file("test.db");
};

TEST_F(SqliteRecordsetTest, ValuesKeepTheirStorageClassOnEveryRowAndOnTheCopiedLastRow) {
  // The same row twice: the first is read from the statement, the second from the copy
  // that moveLast keeps.
  const std::string row = "(7, -2147483648, 2147483648, 2.5, 'dos', NULL, x'00ff', '')";
  database("CREATE TABLE t (a, b, c, d, e, f, g, h); INSERT INTO t VALUES " + row + ", " + row + ";");
  SqliteRecordset records(path_, "SELECT * FROM t");
  for (const char* where : {"statement row", "copied last row"}) {
    SCOPED_TRACE(where);
    const auto field = [&](int16_t i) { return records.fields().item(i).value(); };
    EXPECT_EQ(field(0).type(), VariantType::Long);
    EXPECT_EQ(field(0).asLong(), 7);
    EXPECT_EQ(field(1).type(), VariantType::Long);
    EXPECT_EQ(field(1).asLong(), -2147483648);
    EXPECT_EQ(field(2).type(), VariantType::Double);
    EXPECT_EQ(field(2).asDouble(), 2147483648.0);
    EXPECT_EQ(field(3).type(), VariantType::Double);
    EXPECT_EQ(field(3).asDouble(), 2.5);
    EXPECT_EQ(field(4).asString(), u"dos");
    EXPECT_TRUE(field(5).isNull());
    ASSERT_EQ(field(6).type(), VariantType::Object);
    const auto blob = std::dynamic_pointer_cast<platform::BinaryValue>(field(6).asObject());
    ASSERT_TRUE(blob);
    EXPECT_EQ(blob->bytes(), (std::vector<uint8_t>{0x00, 0xff}));
    EXPECT_EQ(field(7).type(), VariantType::String);
    EXPECT_EQ(field(7).asString(), u"");
    // A blob converts to no number; null is the conversion's own error.
    try {
      platform::toDouble(field(6));
      ADD_FAILURE() << "a blob converted";
    } catch (const RuntimeError& error) {
      EXPECT_EQ(error.number(), static_cast<int32_t>(ErrorNumber::TypeMismatch));
    }
    records.moveLast(0);
  }
}

TEST_F(SqliteRecordsetTest, TextAndNullsConvertAsTheRuntimeConvertsThem) {
  database("CREATE TABLE t (v); INSERT INTO t VALUES ('12.5'), ('doce'), (NULL);");
  SqliteRecordset records(path_, "SELECT v FROM t");
  EXPECT_EQ(platform::toDouble(records.fields().item(0).value()), 12.5);
  const std::pair<const char*, ErrorNumber> failures[] = {{"doce", ErrorNumber::TypeMismatch},
                                                          {"NULL", ErrorNumber::InvalidUseOfNull}};
  for (const auto& [value, expected] : failures) {
    records.moveNext();
    try {
      platform::toDouble(records.fields().item(0).value());
      ADD_FAILURE() << value << " converted";
    } catch (const RuntimeError& error) {
      EXPECT_EQ(error.number(), static_cast<int32_t>(expected)) << value;
    }
  }
}

TEST_F(SqliteRecordsetTest, QueriesThatAreNotPureReadsAreRefusedBeforeTheyRunAndChangeNothing) {
  database("CREATE TABLE t (x); INSERT INTO t VALUES (1), (2);");
  // A file that ATTACH would open, and the names VACUUM INTO and a new ATTACH would create.
  testing::runSqliteScript(folder_.file("other.db"), "CREATE TABLE o (y); INSERT INTO o VALUES (3);");
  const auto entriesBefore = folder_.entries();
  const auto bytesBefore = testing::readFileBytes(path_);
  const auto otherBefore = testing::readFileBytes(folder_.file("other.db"));
  const std::string copy = folder_.file("copy.db");
  const std::string attached = folder_.file("other.db");
  const std::string writers[] = {
      "VACUUM INTO '" + copy + "'",
      "VACUUM",
      "ATTACH '" + attached + "' AS o",
      "ATTACH '" + folder_.file("new.db") + "' AS n",
      "ATTACH ':memory:' AS m",
      "DETACH main",
      "PRAGMA user_version = 5",
      "PRAGMA journal_mode = WAL",
      "PRAGMA table_info(t)",
      "CREATE TEMP TABLE u (y)",
      "CREATE TEMP VIEW v AS SELECT 1",
      "CREATE TABLE u (y)",
      "INSERT INTO t VALUES (3)",
      "DELETE FROM t RETURNING x",
      "UPDATE t SET x = 0",
      "DROP TABLE t",
      "ANALYZE",
      "REINDEX",
      "BEGIN IMMEDIATE",
      "SAVEPOINT s",
      "WITH c AS (SELECT 1) INSERT INTO t SELECT * FROM c",
  };
  for (const std::string& sql : writers) {
    const RuntimeError error = openError(sql);
    EXPECT_EQ(error.number(), kSourceError) << sql;
    EXPECT_EQ(error.description(), "the query is not a pure read and was not run: only a single SELECT may run") << sql;
  }
  EXPECT_EQ(folder_.entries(), entriesBefore);
  EXPECT_EQ(testing::readFileBytes(path_), bytesBefore);
  EXPECT_EQ(testing::readFileBytes(folder_.file("other.db")), otherBefore);
  // Reads of every shape still run.
  for (const char* sql : {"SELECT x FROM t",
                          "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 3) "
                          "SELECT n FROM c",
                          "VALUES (1), (2)", "SELECT count(*) FROM sqlite_schema"}) {
    EXPECT_NO_THROW(SqliteRecordset(path_, sql)) << sql;
  }
}

// A clock the test moves: each reading advances it by `tick`, and the test jumps it.
struct SteppedClock {
  std::chrono::nanoseconds now{};
  std::chrono::nanoseconds tick{std::chrono::microseconds(100)};
  std::function<std::chrono::nanoseconds()> reader() {
    return [this] { return now += tick; };
  }
};

TEST_F(SqliteRecordsetTest, AQueryPastItsTimeLimitIsStoppedWithAnErrorNamingTheLimit) {
  database("CREATE TABLE t (x);");
  SteppedClock clock;
  platform::SqliteOptions options;
  options.statementTimeout = std::chrono::milliseconds(200);
  options.clock = clock.reader();
  // A recursive WITH that never ends: its first row never comes.
  const RuntimeError error =
      openError("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c) SELECT max(n) FROM c", options);
  EXPECT_EQ(error.number(), kSourceError);
  EXPECT_EQ(error.description(), "the query was stopped at its time limit of 200 milliseconds");
  // Stopped at the first reading past the limit, not later.
  EXPECT_GE(clock.now, std::chrono::milliseconds(200));
  EXPECT_LT(clock.now, std::chrono::milliseconds(201));

  // The limit counts the query's own work across its steps, not the time between them.
  options.statementTimeout = std::chrono::seconds(1);
  options.limits.mostRecords = std::numeric_limits<std::size_t>::max();
  SqliteRecordset records(path_, "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c) SELECT n FROM c",
                          options);
  clock.now += std::chrono::seconds(5);
  // Far enough for the query to be stepped again after the pause, however far ahead of the
  // moves it reads.
  for (int i = 0; i < 5000; ++i) records.moveNext();
  EXPECT_EQ(records.fields().item(0).value().asLong(), 5001);
  const RuntimeError endless = failure([&] { records.moveLast(0); });
  EXPECT_EQ(endless.description(), "the query was stopped at its time limit of 1 second");
  EXPECT_TRUE(records.eof());
}

TEST_F(SqliteRecordsetTest, VirtualTablesAreReadAndFts3TokenizerCannotInstallATokenizer) {
  database(
      "CREATE VIRTUAL TABLE notes USING fts4(body); INSERT INTO notes VALUES ('lluvia fuerte'), ('sol');"
      "CREATE VIRTUAL TABLE boxes USING rtree(id, low, high); INSERT INTO boxes VALUES (7, 0, 10);");
  const struct {
    const char* sql;
    int64_t first;
  } reads[] = {
      {"SELECT rowid FROM notes WHERE notes MATCH 'lluvia'", 1},
      {"SELECT id FROM boxes WHERE low < 5", 7},
      {"SELECT pageno FROM dbstat ORDER BY pageno", 1},
  };
  for (const auto& read : reads) {
    SCOPED_TRACE(read.sql);
    SqliteRecordset records(path_, read.sql);
    EXPECT_EQ(records.fields().item(0).value().asLong(), read.first);
  }
  // The tables behind them are written by no query, and the two-argument fts3_tokenizer,
  // which would take a tokenizer's address from the query, is off.
  for (const char* sql : {"DELETE FROM boxes_node", "INSERT INTO notes VALUES ('x')"})
    EXPECT_EQ(openError(sql).number(), kSourceError) << sql;
  EXPECT_EQ(openError("SELECT fts3_tokenizer('simple', x'0000000000000000')").description(), "fts3tokenize disabled");
}

TEST_F(SqliteRecordsetTest, WhatIsNotARegularFileIsRefusedWithItsPathBeforeItIsOpened) {
  const std::string fifo = folder_.file("f.db");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string path;
    std::string kind;
  } cases[] = {{fifo, "a FIFO"}, {folder_.path(), "a directory"}, {"/dev/zero", "a device"}};
  for (const auto& c : cases) {
    // Refused, not waited on: a FIFO with no writer would block an open without end.
    std::string description;
    try {
      SqliteRecordset records(c.path, "SELECT 1");
    } catch (const RuntimeError& error) {
      EXPECT_EQ(error.number(), kSourceError);
      description = error.description();
    }
    EXPECT_EQ(description, "not a database file: " + c.path + " is " + c.kind);
  }
}

TEST_F(SqliteRecordsetTest, AMissingFileIsAnErrorAndIsNotCreated) {
  const RuntimeError error = openError("SELECT 1");
  EXPECT_EQ(error.number(), kSourceError);
  EXPECT_EQ(error.description(), "unable to open database file");
  EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(SqliteRecordsetTest, AQueryThatDoesNotPrepareCarriesSqlitesMessage) {
  database("CREATE TABLE t (x);");
  const std::pair<const char*, const char*> cases[] = {
      {"SELEC x FROM t", "near \"SELEC\": syntax error"},
      {"SELECT x FROM nowhere", "no such table: nowhere"},
      {"SELECT 1; DELETE FROM t", "the query holds more than one statement"},
      {"  -- nothing", "the query holds no statement"},
  };
  for (const auto& [sql, message] : cases) {
    const RuntimeError error = openError(sql);
    EXPECT_EQ(error.number(), kSourceError) << sql;
    EXPECT_EQ(error.description(), message) << sql;
  }
}

TEST_F(SqliteRecordsetTest, AStepThatFailsMidwayEndsTheMoveWithSqlitesMessage) {
  // abs() of the smallest integer overflows when the query reaches that row; the rows
  // stream in key order, so those before it come back first. The failing row is the
  // second, or one far enough on to be read after many others.
  for (const int failing : {2, 3000}) {
    SCOPED_TRACE(failing);
    std::filesystem::remove(path_);
    database(
        "CREATE TABLE t (n INTEGER PRIMARY KEY, v); "
        "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < " +
        std::to_string(failing + 1) + ") INSERT INTO t SELECT i, CASE WHEN i = " + std::to_string(failing) +
        " THEN -9223372036854775808 ELSE i END FROM c;");
    SqliteRecordset records(path_, "SELECT abs(v) FROM t ORDER BY n");
    for (int n = 1; n < failing - 1; ++n) records.moveNext();
    EXPECT_EQ(records.fields().item(0).value().asLong(), failing - 1);
    try {
      records.moveNext();
      ADD_FAILURE() << "the overflow was not reported";
    } catch (const RuntimeError& error) {
      EXPECT_EQ(error.number(), kSourceError);
      EXPECT_EQ(error.description(), "integer overflow");
    }
    EXPECT_TRUE(records.eof());
    // The rows before the failure are kept; a move beyond them meets the same error again.
    records.moveFirst();
    EXPECT_EQ(records.fields().item(0).value().asLong(), 1);
    EXPECT_EQ(failure([&] { records.moveLast(0); }).description(), "integer overflow");
    EXPECT_TRUE(records.eof());
  }
}

TEST_F(SqliteRecordsetTest, TheStatementRunsOnceAndEveryPassReplaysItsRows) {
  // random() gives other values on every run of the statement: equal values on every pass
  // show the statement ran once.
  database("CREATE TABLE t (n INTEGER PRIMARY KEY, v); INSERT INTO t (v) VALUES (1), (2), (3);");
  SqliteRecordset records(path_, "SELECT v, random() FROM t ORDER BY n");
  const auto pass = [&] {
    std::vector<std::pair<int32_t, double>> rows;
    for (records.moveFirst(); !records.eof(); records.moveNext())
      rows.emplace_back(records.fields().item(0).value().asLong(),
                        platform::toDouble(records.fields().item(1).value()));
    return rows;
  };
  const auto first = pass();
  ASSERT_EQ(first.size(), 3u);
  records.moveLast(0);
  EXPECT_EQ(platform::toDouble(records.fields().item(1).value()), first.back().second);
  // Once every row is read the file is not locked, and what a writer changes afterwards
  // is not seen: the rows are those the one run read.
  testing::runSqliteScript(path_, "INSERT INTO t (v) VALUES (4); DELETE FROM t WHERE v = 1;");
  EXPECT_EQ(pass(), first);
  records.moveLast(0);
  EXPECT_EQ(records.fields().item(0).value().asLong(), 3);
}

TEST_F(SqliteRecordsetTest, ParametersAreBoundAsTheyAreNeverSplicedIntoTheQuery) {
  database("CREATE TABLE t (x, label); INSERT INTO t VALUES (1, 'a'), (2, 'it''s'), (3, 'c');");
  platform::SqliteOptions options;
  options.parameters = {int64_t{2}, std::string("it's"), 2.5};
  SqliteRecordset records(path_, "SELECT x, ?3 FROM t WHERE x >= ?1 AND label = ?2", options);
  ASSERT_FALSE(records.eof());
  EXPECT_EQ(records.fields().item(0).value().asLong(), 2);
  EXPECT_EQ(records.fields().item(1).value().asDouble(), 2.5);
  records.moveNext();
  EXPECT_TRUE(records.eof());

  options.parameters = {int64_t{1}, int64_t{2}};
  const RuntimeError tooMany = openError("SELECT x FROM t WHERE x > ?1", options);
  EXPECT_EQ(tooMany.number(), kSourceError);
  EXPECT_EQ(tooMany.description(), "the query takes 1 parameters, not 2");
}

}  // namespace
}  // namespace tessil
