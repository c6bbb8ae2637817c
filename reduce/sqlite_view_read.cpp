// The view's statement on SQLite, with the progress handler as the way to stop it.
#include "reduce/sqlite_view_read.h"

#include <cctype>
#include <memory>

#include "platform/recordsets/sqlite_library.h"
#include "platform/recordsets/sqlite_recordset.h"
#include "platform/runtime/runtime_error.h"
#include "reduce/view_statement.h"

namespace tessil::plot {

namespace {

using platform::ErrorNumber;
using platform::sqlite;

struct CloseDatabase {
  void operator()(sqlite3* db) const { sqlite().sqlite3_close_v2(db); }
};
struct FinalizeStatement {
  void operator()(sqlite3_stmt* statement) const { sqlite().sqlite3_finalize(statement); }
};

[[noreturn]] void raiseAbout(sqlite3* db, const std::string& path) {
  platform::raiseError(ErrorNumber::RecordsetSourceError, path + ": " + sqlite().sqlite3_errmsg(db));
}

// Looked at by SQLite every so many steps of its machine; not 0 ends the statement.
int stopWhenCancelled(void* flag) {
  return static_cast<const std::atomic<bool>*>(flag)->load(std::memory_order_relaxed);
}

}  // namespace

std::optional<std::vector<ViewPoint>> readSqliteView(const std::string& path, const std::string& sql,
                                                     const std::string& xName, const std::string& yName,
                                                     const ViewColumns& columns, const std::atomic<bool>& cancelled,
                                                     double xDivisor, platform::QueryCancel* cancel, ViewGaps gaps) {
  platform::requireRegularFile(path);
  sqlite3* opened = nullptr;
  const int openResult =
      sqlite().sqlite3_open_v2(path.c_str(), &opened, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  const std::unique_ptr<sqlite3, CloseDatabase> db(opened);
  if (!db) platform::raiseError(ErrorNumber::OutOfMemory);
  if (openResult != SQLITE_OK) raiseAbout(db.get(), path);
  // Hardened as the recordsets' own connections, and the query prepared under the same
  // authorizer: only what reads.
  platform::configureReadingConnection(db.get());
  platform::SqliteRecordset::Authority authority;
  sqlite().sqlite3_set_authorizer(db.get(), platform::allowOnlyReading, &authority);

  // Prepared whole: anything after the query is a second statement.
  const auto prepare = [&](const std::string& sql) {
    sqlite3_stmt* prepared = nullptr;
    const char* tail = nullptr;
    if (sqlite().sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &prepared, &tail) != SQLITE_OK)
      raiseAbout(db.get(), path);
    std::unique_ptr<sqlite3_stmt, FinalizeStatement> rows(prepared);
    for (; tail && *tail; ++tail)
      if (!std::isspace(static_cast<unsigned char>(*tail)))
        platform::raiseError(ErrorNumber::RecordsetSourceError, path + ": the query holds more than one statement");
    return rows;
  };
  const ViewStatement statement = viewStatement(ViewDialect::SQLite, sql, xName, yName, columns, xDivisor, gaps);
  const auto rows = prepare(statement.sql);
  std::unique_ptr<sqlite3_stmt, FinalizeStatement> gapRows;
  if (gaps == ViewGaps::Breaks)
    gapRows = prepare(viewGapStatement(ViewDialect::SQLite, sql, xName, yName, columns, xDivisor));

  if (cancelled.load()) return std::nullopt;
  sqlite().sqlite3_progress_handler(db.get(), 4000, stopWhenCancelled, const_cast<std::atomic<bool>*>(&cancelled));
  // A step that runs long between the handler's looks (a sort) ends at SQLite's own
  // interrupt, which may be called from any thread while the connection is open.
  std::optional<platform::QueryCancel::Interruption> interruption;
  if (cancel != nullptr) interruption.emplace(*cancel, [d = db.get()] { sqlite().sqlite3_interrupt(d); });
  // Steps a statement through, each row to `row`; false when it was stopped.
  const auto stepAll = [&](sqlite3_stmt* statementRows, const auto& row) {
    for (;;) {
      const int step = sqlite().sqlite3_step(statementRows);
      if (step == SQLITE_ROW) {
        row();
        continue;
      }
      if (step == SQLITE_DONE) return true;
      if (step == SQLITE_INTERRUPT || cancelled.load()) return false;
      raiseAbout(db.get(), path);
    }
  };
  std::vector<double> breaks;
  if (gapRows && !stepAll(gapRows.get(), [&] { breaks.push_back(sqlite().sqlite3_column_double(gapRows.get(), 0)); }))
    return std::nullopt;
  ViewReduction reduction(columns, std::move(breaks));
  const bool stopped = !stepAll(rows.get(), [&] {
    for (int pair = 0; pair < statement.pairsPerRow; ++pair) {
      const double x = sqlite().sqlite3_column_double(rows.get(), 2 * pair);
      if (sqlite().sqlite3_column_type(rows.get(), 2 * pair + 1) == SQLITE_NULL) {
        if (gaps == ViewGaps::Refused)
          platform::raiseErrorAbout(ErrorNumber::InvalidUseOfNull,
                                    "the query's row at x " + std::to_string(x) + " in the view has a NULL y");
        continue;
      }
      reduction.add(x, sqlite().sqlite3_column_double(rows.get(), 2 * pair + 1));
    }
  });
  if (stopped) return std::nullopt;
  // A cancel that came too late to stop the statement still makes its points stale.
  if (cancelled.load()) return std::nullopt;
  return reduction.points();
}

}  // namespace tessil::plot
