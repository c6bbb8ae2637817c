// One recordset of (x, y) records from each source, for tests that every source must pass.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/recordsets/recordset.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/test_databases.h"

namespace tessil::testing {

enum class RecordsetSource { Memory, Sqlite, Postgres };

std::string sourceName(RecordsetSource source);

/// Opens recordsets of the records given, in the order given, from one source: rows of
/// variants, a table of an SQLite file, or a table on the test server.
class RecordsetMaker {
 public:
  explicit RecordsetMaker(RecordsetSource source);

  /// False (with the reason) when the source is not reachable here: no test server.
  bool available(std::string& reason) const;
  /// (x field, y field) records, x an integer and y a double.
  platform::RecordsetRef open(const std::vector<std::pair<int, double>>& records);

 private:
  RecordsetSource source_;
  TemporaryFolder folder_;
  std::unique_ptr<PostgresSession> session_;
  int tables_ = 0;
};

}  // namespace tessil::testing
