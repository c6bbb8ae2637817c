// The table of recordset sources: what a description asks of a source reaches it, and a
// kind there is none of is an error naming it. (Every source's records are read through the
// table by the tests of tests/support/recordset_sources.h.)
#include "platform/recordsets/recordset_sources.h"

#include <gtest/gtest.h>

#include "platform/runtime/runtime_error.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/test_databases.h"

namespace tessil::platform {
namespace {

// Keeps the first row it is given and nothing else, so a source that passes its rows
// through it has exactly one record.
class FirstRowOnly : public RowReducer {
 public:
  void begin(const std::vector<std::string>&, const KeptRow&, const KeptRow&) override { began = true; }
  std::optional<SqlReduction> inSql(SqlDialect, const std::string&, const std::vector<SqlField>&) const override {
    return std::nullopt;
  }
  void add(const KeptRow& row, KeptRecords& out) override {
    if (rows++ == 0) out.append(row);
  }
  void end(KeptRecords&) override {}
  bool began = false;
  int rows = 0;
};

int recordsOf(Recordset& records) {
  int count = 0;
  for (; !records.eof(); records.moveNext()) ++count;
  return count;
}

TEST(RecordsetSources, ADescriptionReachesItsSourceWithItsReducer) {
  testing::TemporaryFolder folder;
  const std::string path = folder.file("points.db");
  testing::writeSqlitePoints(path, 50);
  struct Case {
    std::string kind, location;
  };
  std::vector<Case> cases{{"sqlite", path}};
  std::optional<testing::PostgresSession> session;
  if (const auto server = testing::testServer()) {
    session.emplace(*server);
    session->run("CREATE TABLE " + session->schema() +
                 ".points AS SELECT 1000 * i AS x, i % 97 AS y FROM generate_series(0, 49) AS i");
    cases.push_back({"postgresql", *server});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::string table = c.kind == "sqlite" ? "points" : session->schema() + ".points";
    const RecordsetRef whole =
        openRecordset({.kind = c.kind, .location = c.location, .statement = "SELECT x, y FROM " + table});
    EXPECT_EQ(recordsOf(*whole), 50);
    const auto reducer = std::make_shared<FirstRowOnly>();
    const RecordsetRef reduced = openRecordset(
        {.kind = c.kind, .location = c.location, .statement = "SELECT x, y FROM " + table, .reducer = reducer});
    EXPECT_EQ(recordsOf(*reduced), 1);
    EXPECT_TRUE(reducer->began);
    EXPECT_EQ(reducer->rows, 50);
  }
}

TEST(RecordsetSources, AKindThereIsNoneOfIsError380NamingItAndTheKindsThereAre) {
  for (const std::string kind : {"mysql", "", "SQLITE"}) {
    try {
      openRecordset({.kind = kind, .location = "x", .statement = "SELECT 1"});
      ADD_FAILURE() << kind << " opened";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), 380);
      EXPECT_EQ(e.description(), "'" + kind + "' is not a recordset source: there are memory, sqlite and postgresql");
    }
  }
  for (const auto& source : recordsetSources()) EXPECT_EQ(recordsetSource(source.kind), &source);
}

}  // namespace
}  // namespace tessil::platform
