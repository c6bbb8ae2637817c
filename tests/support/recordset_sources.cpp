// Building the same records in memory, in an SQLite file and on the test server, each asked
// of its source in the table of recordset sources.
#include "tests/support/recordset_sources.h"

#include <sstream>

#include "platform/recordsets/recordset_sources.h"

namespace tessil::testing {

namespace {

// The records as SQL, numbered so that a query can give them back in the order given.
std::string tableScript(const std::string& table, const std::vector<std::pair<int, double>>& records) {
  std::ostringstream sql;
  // Seventeen significant digits let a double survive the trip through text; the default six would
  // change values such as 0.1234567.
  sql.precision(17);
  // One script serves both databases: SQLite gives a DOUBLE PRECISION column real affinity.
  sql << "CREATE TABLE " << table << " (n INTEGER, x INTEGER, y DOUBLE PRECISION);";
  for (std::size_t i = 0; i < records.size(); ++i)
    sql << "INSERT INTO " << table << " VALUES (" << i << ", " << records[i].first << ", " << records[i].second << ");";
  return sql.str();
}

}  // namespace

std::string sourceName(RecordsetSource source) {
  switch (source) {
    case RecordsetSource::Memory:
      return "Memory";
    case RecordsetSource::Sqlite:
      return "Sqlite";
    case RecordsetSource::Postgres:
      return "Postgres";
  }
  return "Unknown";
}

RecordsetMaker::RecordsetMaker(RecordsetSource source) : source_(source) {
  // Without a test server `session_` stays null, which is what available() reports; a server that
  // is named but refuses the connection makes this constructor throw.
  if (source_ == RecordsetSource::Postgres && testServer()) session_ = std::make_unique<PostgresSession>(*testServer());
}

bool RecordsetMaker::available(std::string& reason) const {
  if (source_ != RecordsetSource::Postgres || session_) return true;
  reason = "no PostgreSQL test server: TESSIL_TEST_POSTGRES is not set (run under scripts/with-postgres)";
  return false;
}

platform::RecordsetRef RecordsetMaker::open(const std::vector<std::pair<int, double>>& records) {
  // The counter gives each call its own table, records0 then records1, because calls on one maker
  // share a database file or schema and CREATE TABLE fails on a name in use.
  const std::string table = "records" + std::to_string(tables_++);
  switch (source_) {
    case RecordsetSource::Memory: {
      std::vector<platform::MemoryRecordset::Row> rows;
      for (const auto& [x, y] : records)
        rows.push_back({platform::Variant::longInteger(x), platform::Variant::real(y)});
      return platform::openRecordset({.kind = "memory", .rows = std::move(rows), .fieldCount = 2});
    }
    case RecordsetSource::Sqlite: {
      const std::string path = folder_.file("records.db");
      // The script's connection is closed again before the recordset opens the file.
      runSqliteScript(path, tableScript(table, records));
      return platform::openRecordset(
          {.kind = "sqlite", .location = path, .statement = "SELECT x, y FROM " + table + " ORDER BY n"});
    }
    case RecordsetSource::Postgres: {
      // The recordset is given a connection string, not the session's connection, so the search
      // path set there cannot be relied on and the table is named with its schema. `session_` must
      // exist here, so callers ask available() first. The schema is dropped with the maker.
      const std::string qualified = session_->schema() + "." + table;
      session_->run(tableScript(qualified, records));
      return platform::openRecordset({.kind = "postgresql",
                                      .location = *testServer(),
                                      .statement = "SELECT x, y FROM " + qualified + " ORDER BY n"});
    }
  }
  return nullptr;
}

}  // namespace tessil::testing
