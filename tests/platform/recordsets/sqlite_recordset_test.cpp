// The SQLite source: storage classes, read-only opening, SQLite's own errors.
#include <gtest/gtest.h>

#include <filesystem>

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

class SqliteRecordsetTest : public ::testing::Test {
 protected:
  std::string database(const std::string& sql) {
    testing::runSqliteScript(path_, sql);
    return path_;
  }
  // The error of opening `sql` on the test database.
  RuntimeError openError(const std::string& sql) {
    try {
      SqliteRecordset records(path_, sql);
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

TEST_F(SqliteRecordsetTest, QueriesThatWouldWriteFailAndLeaveTheFileAsItWas) {
  database("CREATE TABLE t (x); INSERT INTO t VALUES (1), (2);");
  const auto before = testing::readFileBytes(path_);
  const char* writers[] = {"INSERT INTO t VALUES (3)", "DELETE FROM t RETURNING x", "DROP TABLE t",
                           "CREATE TABLE u (y)", "UPDATE t SET x = 0"};
  for (const char* sql : writers) {
    const RuntimeError error = openError(sql);
    EXPECT_EQ(error.number(), kSourceError) << sql;
    EXPECT_EQ(error.description(), "attempt to write a readonly database") << sql;
  }
  EXPECT_EQ(testing::readFileBytes(path_), before);
  EXPECT_EQ(folder_.entries(), std::vector<std::string>{"test.db"});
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
  // stream in key order, so the first comes back before it.
  database("CREATE TABLE t (n INTEGER PRIMARY KEY, v); INSERT INTO t VALUES (1, 5), (2, -9223372036854775808), (3, 6);");
  SqliteRecordset records(path_, "SELECT abs(v) FROM t ORDER BY n");
  EXPECT_EQ(records.fields().item(0).value().asLong(), 5);
  try {
    records.moveNext();
    ADD_FAILURE() << "the overflow was not reported";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.number(), kSourceError);
    EXPECT_EQ(error.description(), "integer overflow");
  }
  // The query can be started again; it fails at the same row.
  records.moveFirst();
  EXPECT_EQ(records.fields().item(0).value().asLong(), 5);
  EXPECT_THROW(records.moveLast(0), RuntimeError);
}

TEST_F(SqliteRecordsetTest, APassAfterAnotherConnectionChangedTheDatabaseSeesTheChange) {
  database("CREATE TABLE t (n INTEGER PRIMARY KEY, v); INSERT INTO t (v) VALUES (1), (2), (3);");
  SqliteRecordset records(path_, "SELECT v FROM t ORDER BY n");
  const auto count = [&] {
    int n = 0;
    for (records.moveFirst(); !records.eof(); records.moveNext()) ++n;
    return n;
  };
  const auto last = [&] {
    records.moveLast(0);
    return records.fields().item(0).value().asLong();
  };
  // On the last record, or past the end, the recordset holds no lock that would stop a
  // writer.
  EXPECT_EQ(last(), 3);
  EXPECT_EQ(count(), 3);
  testing::runSqliteScript(path_, "INSERT INTO t (v) VALUES (4), (5);");
  EXPECT_EQ(count(), 5);
  EXPECT_EQ(last(), 5);
  testing::runSqliteScript(path_, "DELETE FROM t WHERE v > 1;");
  EXPECT_EQ(last(), 1);
  EXPECT_EQ(count(), 1);
  testing::runSqliteScript(path_, "DELETE FROM t;");
  EXPECT_THROW(records.moveFirst(), RuntimeError);
  EXPECT_TRUE(records.eof());
}

}  // namespace
}  // namespace tessil
