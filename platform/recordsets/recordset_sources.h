// The sources of recordsets in one table: every door asks it for a recordset from a
// description, so a new database is one new entry.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/recordsets/bound_value.h"
#include "platform/recordsets/kept_recordset.h"
#include "platform/recordsets/memory_recordset.h"
#include "platform/recordsets/query_cancel.h"
#include "platform/recordsets/recordset.h"
#include "platform/recordsets/row_reducer.h"

namespace tessil::platform {

/// What a recordset is to be made of.
struct RecordsetDescription {
  /// The source's kind, as the table names it: "memory", "sqlite", "postgresql".
  std::string kind{};
  /// Where the records are: the database file, the connection string; none in memory.
  std::string location{};
  /// The query, for a database.
  std::string statement{};
  /// The records themselves, in memory: each row's fields, as many in every row (fieldCount
  /// when given, else the first row's).
  std::vector<MemoryRecordset::Row> rows{};
  std::optional<int16_t> fieldCount{};
  /// When set, a database's rows pass through it and only those it keeps are records.
  RowReducerRef reducer{};
  /// What of a database's records is read and kept.
  RecordLimits limits{};
  /// SQLite: asked now and then while the query works; true stops it (SqliteOptions).
  std::function<bool()> stopRequested{};
  /// When set, another thread can stop the query with it: PostgreSQL's server is told to
  /// cancel the statement (PostgresOptions::cancel), SQLite's query stops at its next look.
  std::shared_ptr<QueryCancel> cancel{};
  /// PostgreSQL: accept a role that can act beyond the read-only transaction (see
  /// PostgresOptions).
  bool allowPrivilegedRole = false;
  /// A database's query parameters, first to last, bound to it by the source.
  std::vector<BoundValue> parameters{};
};

/// One source of recordsets.
struct RecordsetSource {
  /// Its kind, which doors also use as the name of its option or key (--sqlite, "sqlite").
  std::string_view kind;
  /// Whether its records come from a location and a statement (a database) rather than rows.
  bool database;
  /// Whether it refuses a privileged role unless allowPrivilegedRole is set.
  bool checksRoles;
  /// Makes the recordset, raising the source's own errors.
  RecordsetRef (*open)(RecordsetDescription description);
};

/// The sources: memory, SQLite files, PostgreSQL servers.
std::span<const RecordsetSource> recordsetSources();

/// The source of `kind`, or none.
const RecordsetSource* recordsetSource(std::string_view kind);

/// The recordset `description` describes, from its source; error 380 naming the kind and the
/// kinds there are when there is no such source.
RecordsetRef openRecordset(RecordsetDescription description);

}  // namespace tessil::platform
