// A recordset over the result of a query on an SQLite database file.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/recordsets/bound_value.h"
#include "platform/recordsets/kept_recordset.h"
#include "platform/recordsets/row_reducer.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tessil::platform {

/// How an SQLite recordset runs its query.
struct SqliteOptions {
  /// How long the query may work, counted over its steps, before it is stopped.
  std::chrono::milliseconds statementTimeout{30000};
  /// The clock the time limit is kept on, a monotonic time; none: the system's coarse
  /// monotonic clock, read without a system call.
  std::function<std::chrono::nanoseconds()> clock;
  /// When set, the query's rows pass through it and only those it keeps are records.
  RowReducerRef reducer;
  /// What is kept of the rows; under a reducer the count of records is the reducer's to bound.
  RecordLimits limits;
  /// Asked now and then while the query works (every so many of SQLite's steps): true
  /// stops it with error 3146, "the query was interrupted". A host that lets its user stop a
  /// long query (Python's Ctrl-C) answers here.
  std::function<bool()> stopRequested;
  /// The query's parameters (?1, ?2 ... or ?), bound in order; a query with more
  /// parameters leaves the rest NULL, one with fewer is error 3146.
  std::vector<BoundValue> parameters;
};

/// The records of one query, read from a database file opened read-only; a path that is not
/// a regular file (a folder, a FIFO, a device) is refused before anything opens it. The
/// query must be a pure read (a read of a virtual table, full-text, R*Tree or dbstat,
/// included; fts3_tokenizer's two-argument form is turned off): a statement that SQLite does not report read-only, or
/// that would attach a database, run a pragma or control a transaction, is refused before it runs, so neither the
/// database nor its folder changes. The statement runs once: its rows are kept as they are read (see KeptRecordset), so
/// later passes neither run it again nor see later changes to the file, and the file is read-locked only until the last
/// row has been read.
///
/// Values keep their storage class: an integer is a Long where it fits in 32 bits and a
/// Double where it does not, a real is a Double, text a String, NULL is Null and a blob a
/// BinaryValue (which converts to nothing: error 13). A database that cannot be opened, a
/// query that does not prepare or is refused, a step that fails, or a query that works
/// past its time limit raises error 3146 with SQLite's message or ours.
///
/// With a reducer the query runs twice in one read transaction, first for its first and
/// last rows, then through the reducer; the records are the rows it keeps.
class SqliteRecordset : public KeptRecordset {
 public:
  /// Opens `path` and runs `sql`, which must be a single statement; the new recordset
  /// stands on the first record.
  SqliteRecordset(const std::string& path, const std::string& sql, SqliteOptions options = {});
  ~SqliteRecordset() override;

  /// What the authorizer of the connection allows: the statements we run ourselves (the
  /// read transaction of a reduction), and of the query only what reads. `refused` says
  /// it refused something of the statement being prepared.
  struct Authority {
    bool refused = false;
    bool ownStatement = false;
    /// The virtual tables of the file (an R*Tree, a full-text index): their modules
    /// prepare statements of their own on the tables that hold them, named after them,
    /// which a read only ever steps for reading.
    std::vector<std::string> virtualTables;
  };

 protected:
  bool readMore() override;
  std::string fieldName(int16_t ordinal) const override;

 private:
  struct DatabaseClose {
    void operator()(sqlite3* db) const;
  };
  struct StatementFinalize {
    void operator()(sqlite3_stmt* statement) const;
  };

  /// Learns the virtual tables of the file before the authorizer is set.
  void findVirtualTables();
  void prepare(const std::string& sql);
  /// Binds options_.parameters to the prepared statement.
  void bindParameters();
  /// Steps the query once; true on a row, whose first `fields` fields (all by default) are
  /// then read into `row`. The end of the rows resets the statement, which lets go of its
  /// read lock. Untimed steps are those of a run that reads the clock itself now and then:
  /// the time since stepStarted_ is counted once every so many steps and at the end.
  bool step(KeptRow& row, int fields = std::numeric_limits<int16_t>::max(), bool timed = true);
  /// The step of `step`, without reading the row.
  bool advance(bool timed);
  /// Reads the first `fields` fields of the row in hand into `row` (a KeptRow or a new row
  /// of the kept records).
  template <typename Row>
  void readFields(Row& row, int fields) const;
  void reduce(RowReducer& reducer);
  [[noreturn]] void raiseSourceError() const;

  SqliteOptions options_;
  std::unique_ptr<sqlite3, DatabaseClose> db_;
  std::unique_ptr<sqlite3_stmt, StatementFinalize> statement_;
  KeptRow row_;
  // Time spent in the query's steps, and when the step in hand began (coarseNow).
  std::chrono::nanoseconds spent_{};
  std::chrono::nanoseconds stepStarted_{};
  int untimedSteps_ = 0;
  bool timedOut_ = false;
  bool interrupted_ = false;
  // A failure met while reading ahead of the moves, raised when they reach it.
  std::optional<RuntimeError> pendingFailure_;
  Authority authority_;

  static int progress(void* self);
  std::chrono::nanoseconds coarseNow() const;
  std::string timeLimitMessage() const;
};

/// Error 3146 naming `path` when it names something other than a regular file (a FIFO
/// would wait for its writer without end, a device be read as long as it gives); a path
/// that does not exist passes, for SQLite to report.
void requireRegularFile(const std::string& path);

/// What every connection that reads a query of ours is set to, beyond opening read-only
/// without URIs: extended result codes, a wait for a writer's lock, no full-text tokenizer
/// installed from SQL, and the defensive mode.
void configureReadingConnection(sqlite3* db);

/// The authorizer a query is prepared under: only what reads (see SqliteRecordset::Authority,
/// which `context` points to); anything else is refused while the statement is prepared.
int allowOnlyReading(void* context, int action, const char* first, const char* second, const char*, const char*);

}  // namespace tessil::platform
