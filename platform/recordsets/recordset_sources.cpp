// The table of recordset sources.
#include "platform/recordsets/recordset_sources.h"

#include <array>

#include "platform/recordsets/postgres_recordset.h"
#include "platform/recordsets/sqlite_recordset.h"
#include "platform/runtime/runtime_error.h"

namespace tessil::platform {

namespace {

// Only kind, rows and fieldCount count here; a location, statement, reducer or limits set in the
// description are ignored without an error.
RecordsetRef openMemory(RecordsetDescription description) {
  if (description.fieldCount)
    return std::make_shared<MemoryRecordset>(*description.fieldCount, std::move(description.rows));
  return std::make_shared<MemoryRecordset>(std::move(description.rows));
}

// The reducer, limits and parameters are moved out, while location and statement stay in the
// description, which outlives the constructor call that reads them.
RecordsetRef openSqlite(RecordsetDescription description) {
  SqliteOptions options;
  options.reducer = std::move(description.reducer);
  options.limits = std::move(description.limits);
  options.stopRequested = std::move(description.stopRequested);
  // SQLite's options take a single stop callback, so both ways of stopping are folded into one.
  // The captures are initialised before the assignment, so the caller's callback is already inside
  // the lambda when the new one replaces it.
  if (description.cancel)
    options.stopRequested = [cancel = std::move(description.cancel), asked = std::move(options.stopRequested)] {
      // Calling an empty std::function throws, hence the test of asked first.
      return cancel->cancelled() || (asked && asked());
    };
  options.parameters = std::move(description.parameters);
  return std::make_shared<SqliteRecordset>(description.location, description.statement, std::move(options));
}

// The cancel object is handed over as it is; stopRequested is not passed on.
RecordsetRef openPostgres(RecordsetDescription description) {
  PostgresOptions options;
  options.reducer = std::move(description.reducer);
  options.limits = std::move(description.limits);
  options.allowPrivilegedRole = description.allowPrivilegedRole;
  options.parameters = std::move(description.parameters);
  options.cancel = std::move(description.cancel);
  return std::make_shared<PostgresRecordset>(description.location, description.statement, std::move(options));
}

// A new source is one row here.
constexpr std::array kSources{
    RecordsetSource{"memory", false, false, openMemory},
    RecordsetSource{"sqlite", true, false, openSqlite},
    RecordsetSource{"postgresql", true, true, openPostgres},
};

}  // namespace

std::span<const RecordsetSource> recordsetSources() { return kSources; }

// The match is exact, case included: "SQLite" finds nothing. The pointer refers to the static
// table, so callers never free it.
const RecordsetSource* recordsetSource(std::string_view kind) {
  for (const auto& source : kSources)
    if (source.kind == kind) return &source;
  return nullptr;
}

RecordsetRef openRecordset(RecordsetDescription description) {
  const RecordsetSource* source = recordsetSource(description.kind);
  if (source == nullptr) {
    std::string kinds;
    // With three rows this gives "memory, sqlite and postgresql".
    for (std::size_t i = 0; i < kSources.size(); ++i)
      kinds += (i == 0 ? "" : i + 1 == kSources.size() ? " and " : ", ") + std::string(kSources[i].kind);
    raiseError(ErrorNumber::InvalidPropertyValue,
               "'" + description.kind + "' is not a recordset source: there are " + kinds);
  }
  return source->open(std::move(description));
}

}  // namespace tessil::platform
