// A chart's query read for its view from SQLite or PostgreSQL.
#include "reduce/query_view_read.h"

#include <cmath>
#include <memory>

#include "platform/recordsets/postgres_recordset.h"
#include "platform/recordsets/sqlite_library.h"
#include "platform/recordsets/sqlite_recordset.h"
#include "platform/runtime/runtime_error.h"
#include "plot/record_values.h"
#include "reduce/sqlite_view_read.h"
#include "reduce/view_statement.h"

namespace tessil::plot {

namespace {

using platform::ErrorNumber;
using platform::sqlite;

// The names SQLite gives the query's first field and field `column`, from the prepared query
// alone: nothing is run.
std::pair<std::string, std::string> sqliteFieldNames(const std::string& path, const std::string& sql, int16_t column) {
  platform::requireRegularFile(path);
  sqlite3* opened = nullptr;
  // Opened read-only and without the create flag, a missing file is a failure, not a new empty
  // database. NOMUTEX is enough as the connection stays inside this call.
  const int openResult =
      sqlite().sqlite3_open_v2(path.c_str(), &opened, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  // SQLite can hand back a connection even when opening fails, so it is owned before openResult is
  // looked at. It is also where fail() reads the message from; a null one means there was no
  // memory for it.
  const std::unique_ptr<sqlite3, void (*)(sqlite3*)> db(opened, [](sqlite3* d) { sqlite().sqlite3_close_v2(d); });
  if (!db) platform::raiseError(ErrorNumber::OutOfMemory);
  const auto fail = [&] {
    platform::raiseError(ErrorNumber::RecordsetSourceError, path + ": " + sqlite().sqlite3_errmsg(db.get()));
  };
  if (openResult != SQLITE_OK) fail();
  platform::configureReadingConnection(db.get());
  platform::SqliteRecordset::Authority authority;
  // SQLite consults the authorizer while it compiles a statement, so it has to be installed before
  // the prepare. `authority` is passed by address and must outlive that call.
  sqlite().sqlite3_set_authorizer(db.get(), platform::allowOnlyReading, &authority);
  sqlite3_stmt* prepared = nullptr;
  if (sqlite().sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &prepared, nullptr) != SQLITE_OK) fail();
  // Declared after `db`, so it is finalized before the connection closes.
  const std::unique_ptr<sqlite3_stmt, void (*)(sqlite3_stmt*)> statement(
      prepared, [](sqlite3_stmt* s) { sqlite().sqlite3_finalize(s); });
  // SQL that is empty or only a comment prepares successfully but yields no statement; it counts
  // as 0 fields and is refused below.
  const int count = statement ? sqlite().sqlite3_column_count(statement.get()) : 0;
  if (column < 0 || column >= count || count == 0)
    platform::raiseErrorAbout(ErrorNumber::ItemNotFound, "the query has " + std::to_string(count) +
                                                             " fields, none at position " + std::to_string(column));
  // SQLite owns these names and frees them with the statement, so they are copied into strings
  // before the guards run.
  return {sqlite().sqlite3_column_name(statement.get(), 0), sqlite().sqlite3_column_name(statement.get(), column)};
}

std::vector<ViewPoint> readSqlite(const ViewQuery& query, const ViewColumns& columns, platform::QueryCancel& cancel) {
  const auto [xName, yName] = sqliteFieldNames(query.location, query.sql, query.column);
  auto points = readSqliteView(query.location, query.sql, xName, yName, columns, cancel.flag(), kThousandths, &cancel,
                               query.gaps);
  // No vector at all means the read was stopped, which differs from an empty vector: a view
  // without points.
  if (!points) platform::raiseError(ErrorNumber::UserInterrupt);
  return std::move(*points);
}

// Runs one or two queries: with breaks wanted, a first one collects their x, which both the main
// statement and the reduction need in full. Rows stream through the sinks while each recordset is
// constructed, so their results are ready on the line after it.
std::vector<ViewPoint> readPostgres(const ViewQuery& query, const ViewColumns& columns, platform::QueryCancel& cancel) {
  if (query.column < 0)
    platform::raiseErrorAbout(ErrorNumber::ItemNotFound,
                              "the query has no field at position " + std::to_string(query.column));
  // The fields by position, whatever the query names them: the first and the one drawn get
  // names of ours.
  std::string names = "tessil_0";
  // For column 2 this gives "tessil_0, tessil_1, tessil_2"; fields after that keep their own
  // names. A list longer than the query's fields is an error of the server, which is how a column
  // too high is refused.
  for (int16_t i = 1; i <= query.column; ++i) names += ", tessil_" + std::to_string(i);
  // The line break before the parenthesis keeps a trailing "--" comment in the query from
  // swallowing it.
  const std::string named = "SELECT * FROM (" + query.sql + "\n) AS tessil_q(" + names + ")";
  const std::string xName = "tessil_0", yName = "tessil_" + std::to_string(query.column);
  platform::PostgresOptions options;
  options.allowPrivilegedRole = query.allowPrivilegedRole;
  // The QueryCancel is the caller's, alive for the whole read.
  options.cancel = std::shared_ptr<platform::QueryCancel>(std::shared_ptr<void>(), &cancel);
  std::vector<double> breaks;
  if (query.gaps == ViewGaps::Breaks) {
    // A copy, so that the gap query has its own sink while sharing the same cancel.
    platform::PostgresOptions gapOptions = options;
    gapOptions.rowSink = [&](std::span<const double> fields) {
      if (!fields.empty()) breaks.push_back(fields[0]);
    };
    platform::PostgresRecordset gapRun(
        query.location, viewGapStatement(ViewDialect::PostgreSQL, named, xName, yName, columns, kThousandths),
        gapOptions);
    // A stopped gap query may have delivered only some of the breaks, so they must not reach the
    // main statement.
    if (cancel.cancelled()) platform::raiseError(ErrorNumber::UserInterrupt);
  }
  const ViewStatement statement =
      viewStatement(ViewDialect::PostgreSQL, named, xName, yName, columns, kThousandths, query.gaps, breaks);
  // `breaks` is moved from here, so the statement above has to be built first.
  ViewReduction reduction(columns, std::move(breaks));
  double nulls = 0;
  bool notNumbers = false;
  // A row holds x, y pairs and then, if countsGaps, its number of NULLs. With 4 pairs, fields 0 to
  // 7 are the pairs and field 8 is the count.
  options.rowSink = [&](std::span<const double> fields) {
    const auto pairs = static_cast<std::size_t>(statement.pairsPerRow);
    if (statement.countsGaps && fields.size() > 2 * pairs) {
      nulls += fields[2 * pairs];
      // Pairs are searched for a NaN only in a row that counts no NULL. Nothing is lost, as a
      // single NULL anywhere decides the error after the read.
      for (std::size_t pair = 0; fields[2 * pairs] == 0 && pair < pairs; ++pair)
        if (std::isnan(fields[2 * pair + 1])) {
          // Only noted, not raised: a later row may still count a NULL, which takes precedence.
          notNumbers = true;
          break;
        }
    }
    for (std::size_t pair = 0; pair < pairs && 2 * pair + 1 < fields.size(); ++pair)
      reduction.add(fields[2 * pair], fields[2 * pair + 1]);
  };
  platform::PostgresRecordset run(query.location, statement.sql, options);
  // Comes before the checks on the data, so that a stopped read is reported as such and its
  // partial points are not returned.
  if (cancel.cancelled()) platform::raiseError(ErrorNumber::UserInterrupt);
  // As the draw of every row with gaps off refuses them; a NULL first, as the query's
  // order cannot tell which came first.
  if (nulls > 0)
    platform::raiseErrorAbout(ErrorNumber::InvalidUseOfNull, std::to_string(static_cast<long long>(nulls)) +
                                                                 " of the query's rows in the view have a NULL y");
  if (notNumbers)
    platform::raiseErrorAbout(ErrorNumber::Overflow, "the query's rows in the view have a y that is not a number");
  return reduction.points();
}

}  // namespace

std::vector<ViewPoint> readQueryView(const ViewQuery& query, const ViewColumns& columns,
                                     platform::QueryCancel& cancel) {
  // A cancel set beforehand ends the call before any connection is opened.
  if (cancel.cancelled()) platform::raiseError(ErrorNumber::UserInterrupt);
  if (query.source == ViewQuery::Source::PostgreSQL) return readPostgres(query, columns, cancel);
  return readSqlite(query, columns, cancel);
}

}  // namespace tessil::plot
