// Recordset arguments of the call-script host: in memory, SQLite, PostgreSQL and no object.
#include <gtest/gtest.h>

#include <sstream>

#include "host/script/call_script.h"
#include "tests/support/script_run.h"
#include "host/script/recordset_arguments.h"
#include "platform/recordsets/recordset.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/test_databases.h"

namespace tessil {
namespace {

using platform::Variant;
using platform::VariantType;

// Recordset arguments are JSON objects that hold records, or name a database and a query. One test
// hands such an object straight to the reader and inspects the fields; the others draw from it in
// a script and read the extents back with getters. In these results x comes back divided by 1000,
// and the largest y comes back raised by 10.
testing::ScriptRun runScript(const std::string& script) {
  return testing::runScript(script, host::readRecordsetArgument);
}

// Dumping the text as JSON adds the quotes and escapes, so a path or query containing quotes or
// backslashes stays one valid string inside the argument.
std::string jsonText(const std::string& text) { return nlohmann::json(text).dump(); }

TEST(RecordsetArguments, RecordsInMemoryKeepEachFieldsKind) {
  Variant out;
  // One record with a field of each kind. 7.0 is expected as a Long because its value is whole,
  // and 3000000000 as a Double because it does not fit in a Long.
  const auto object = nlohmann::json::parse(R"({"records":[[0, 2.5, "tres", null, 3000000000, 7.0]]})");
  ASSERT_TRUE(host::readRecordsetArgument(object, out));
  const auto records = platform::asRecordset(platform::toObject(out));
  const auto field = [&](int16_t i) { return records->fields().item(i).value(); };
  EXPECT_EQ(field(0).type(), VariantType::Long);
  EXPECT_EQ(field(1).type(), VariantType::Double);
  EXPECT_EQ(field(2).asString(), u"tres");
  EXPECT_TRUE(field(3).isNull());
  EXPECT_EQ(field(4).type(), VariantType::Double);
  EXPECT_EQ(field(5).type(), VariantType::Long);
  // False means that the object is not a recordset argument, which differs from one that is
  // recognised but malformed.
  EXPECT_FALSE(host::readRecordsetArgument(nlohmann::json::parse(R"({"table":[]})"), out));
}

TEST(RecordsetArguments, AScriptDrawsRecordsFromMemoryAndReadsTheExtentsBack) {
  const auto run = runScript(
      "trace on\n"
      "drawFromRecordset {\"records\":[[0,5],[1000,15],[2000,10]]} 1\n"
      "trace off\n"
      "getMinX\ngetMaxX\ngetMinY\ngetMaxY\n"
      "drawFromRecordset null 1\n"
      "drawFromRecordset {\"records\":[]} 1\n");
  EXPECT_EQ(run.status, host::kScriptCompleted) << run.diagnostics;
  std::istringstream lines(run.out);
  std::vector<std::string> out;
  for (std::string line; std::getline(lines, line);) out.push_back(line);
  // Eleven lines: five from the trace, four from the getters and two errors. Asserting the count
  // first keeps the indexing below within range.
  ASSERT_EQ(out.size(), 11u) << run.out;
  EXPECT_EQ(out[0], "cls");
  EXPECT_EQ(out[1].rfind("line 0 ", 0), 0u);
  EXPECT_EQ(out[2].rfind("refresh", 0), 0u);
  EXPECT_EQ(out[3].rfind("line ", 0), 0u);
  // From x 0 to 2000 and y 5 to 15 the extents are 0, 2, 5 and 25. A null object and an empty
  // recordset fail with different errors.
  EXPECT_EQ(std::vector<std::string>(out.begin() + 5, out.end()),
            (std::vector<std::string>{"0", "2", "5", "25", "error 91: Object variable or With block variable not set",
                                      "error 3021: No current record."}));
}

TEST(RecordsetArguments, AScriptDrawsAnSqliteQueryAndReportsSqlitesErrors) {
  testing::TemporaryFolder folder;
  const std::string database = folder.file("datos.db");
  testing::runSqliteScript(database, "CREATE TABLE t (x, y); INSERT INTO t VALUES (4000, 1), (8000, -3);");
  const auto source = [&](const std::string& sql) {
    return "{\"sqlite\":" + jsonText(database) + ",\"sql\":" + jsonText(sql) + "}";
  };
  // The getters stand before the failing query, so they read the extents of the first drawing:
  // 8000 gives 8, and -3 stays as it is. The second error carries SQLite's own message.
  const auto run = runScript("drawFromRecordset " + source("SELECT x, y FROM t") + " 1\ngetMaxX\ngetMinY\n" +
                             "drawFromRecordset " + source("SELECT x FROM nada") + " 0\n");
  EXPECT_EQ(run.status, host::kScriptCompleted) << run.diagnostics;
  EXPECT_EQ(run.out, "8\n-3\nerror 3146: no such table: nada\n");
}

TEST(RecordsetArguments, AScriptDrawsAPostgresQuery) {
  const auto server = testing::testServer();
  // The skip also returns from the test, so the server is dereferenced below only when there is
  // one.
  if (!server) GTEST_SKIP() << "no PostgreSQL test server: TESSIL_TEST_POSTGRES is not set";
  // g runs from 1 to 4, so x runs from 500 to 2000, giving 0.5 and 2, and the largest y is 16,
  // giving 26.
  const auto run = runScript("drawFromRecordset {\"postgresql\":" + jsonText(*server) +
                             ",\"sql\":\"SELECT g * 500, g * g FROM generate_series(1, 4) g\"} 1\n"
                             "getMinX\ngetMaxX\ngetMaxY\n");
  EXPECT_EQ(run.status, host::kScriptCompleted) << run.diagnostics;
  EXPECT_EQ(run.out, "0.5\n2\n26\n");
}

TEST(RecordsetArguments, MalformedRecordsetArgumentsStopTheScript) {
  // In order: rows of unequal length, an array as a field, records that are not an array, a
  // missing query, an extra key and a connection that is not a string.
  const char* malformed[] = {
      R"({"records":[[0,1],[1000]]})",
      R"({"records":[[0,[1]]]})",
      R"({"records":{"x":1}})",
      R"({"sqlite":"a.db"})",
      R"({"sqlite":"a.db","sql":"SELECT 1","extra":1})",
      R"({"postgresql":5,"sql":"SELECT 1"})",
  };
  for (const char* argument : malformed) {
    const auto run = runScript(std::string("drawFromRecordset ") + argument + " 1\ngetMaxX\n");
    EXPECT_EQ(run.status, host::kScriptMalformed) << argument;
    EXPECT_EQ(run.out, "") << argument;
    EXPECT_NE(run.diagnostics.find("test.script:1: malformed line"), std::string::npos) << run.diagnostics;
  }
}

}  // namespace
}  // namespace tessil
