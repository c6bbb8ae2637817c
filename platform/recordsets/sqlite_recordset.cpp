// Reading an SQLite query result once, keeping its rows, refusing any query that would write.
#include "platform/recordsets/sqlite_recordset.h"

#include "platform/recordsets/sqlite_library.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <span>
#include <string_view>

#include <sys/stat.h>
#include <time.h>

#include "platform/recordsets/duration_text.h"
#include "platform/runtime/runtime_error.h"

namespace tessil::platform {

namespace {

// A writer holds its lock only while it commits; waiting this long rides that out without
// ever waiting without end.
constexpr int kBusyTimeoutMilliseconds = 2000;
// Virtual-machine steps between two looks at the clock.
constexpr int kProgressInterval = 1000;
// Steps of a reduction between two looks at the clock.
constexpr int kStepsPerClockReading = 4096;
// Rows read at a time as the moves need them; fewer than kStepsPerClockReading, so a
// batch reads the clock only at its ends.
constexpr int kRowsPerRead = 1024;

constexpr char kNotARead[] = "the query is not a pure read and was not run: only a single SELECT may run";

// Only reading: a query may select, read tables, call functions and recurse. Attaching a
// database, pragmas, transactions and every kind of write are refused while the statement
// is prepared, before any of it runs.
// True for `table`, a table named after one of the virtual tables `virtualTables` (a
// table that holds its data), or the schema, which a module declaring its table reads.
bool moduleTable(const std::vector<std::string>& virtualTables, const char* table) {
  if (table == nullptr) return false;
  const std::string_view name(table);
  if (name == "sqlite_master" || name == "sqlite_schema") return true;
  return std::any_of(virtualTables.begin(), virtualTables.end(), [name](const std::string& owner) {
    return name.size() > owner.size() + 1 && name.substr(0, owner.size()) == owner && name[owner.size()] == '_';
  });
}

}  // namespace

// Only reading: a query may select, read tables, call functions and recurse. Attaching a
// database, pragmas, transactions and every kind of write are refused while the statement
// is prepared, before any of it runs. A virtual table's module prepares statements of its
// own when the query names it, writes among them that a read never steps: those on its own
// tables pass here, as does its look at the page size; what the query itself would write
// is refused all the same, as SQLite reports the statement not read-only.
int allowOnlyReading(void* context, int action, const char* first, const char* second, const char*, const char*) {
  auto& authority = *static_cast<SqliteRecordset::Authority*>(context);
  if (authority.ownStatement) return SQLITE_OK;
  switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
      return SQLITE_OK;
    case SQLITE_PRAGMA:
      if (first != nullptr && std::string_view(first) == "page_size" && second == nullptr) return SQLITE_OK;
      break;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
      if (moduleTable(authority.virtualTables, first)) return SQLITE_OK;
      break;
    default:
      break;
  }
  authority.refused = true;
  return SQLITE_DENY;
}

// Refuses a path that names something other than a regular file: SQLite would wait for a
// FIFO's writer without end, and read a device as long as it gives.
void requireRegularFile(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode)) return;
  const char* kind = S_ISDIR(status.st_mode)                              ? "a directory"
                     : S_ISFIFO(status.st_mode)                           ? "a FIFO"
                     : S_ISSOCK(status.st_mode)                           ? "a socket"
                     : S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode) ? "a device"
                                                                          : "not a file";
  raiseError(ErrorNumber::RecordsetSourceError, "not a database file: " + path + " is " + kind);
}

void configureReadingConnection(sqlite3* db) {
  sqlite().sqlite3_extended_result_codes(db, 1);
  sqlite().sqlite3_busy_timeout(db, kBusyTimeoutMilliseconds);
  // fts3_tokenizer with two arguments installs a tokenizer from a pointer the query gives;
  // the defensive mode keeps the tables behind virtual tables from ordinary SQL.
  sqlite().sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
  sqlite().sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
}

namespace {

// What a reading of the query gave for x: its count of rows and a hash of each row's x
// (kind and content), in their order.
class XReading {
 public:
  void addInteger(int64_t value) { mix(1, std::bit_cast<uint64_t>(value)); }
  void addReal(double value) { mix(2, std::bit_cast<uint64_t>(value)); }
  void add(const KeptRow& row) {
    if (row.size() == 0) return mix(0, 0);
    const KeptValue& x = row.values().front();
    switch (x.kind) {
      case KeptValue::Kind::Integer:
        return addInteger(x.integer);
      case KeptValue::Kind::Real:
        return addReal(x.real);
      case KeptValue::Kind::Text:
      case KeptValue::Kind::Blob: {
        uint64_t bytes = 14695981039346656037u;
        for (const char c : std::string_view(row.bytes()).substr(x.offset, x.length))
          bytes = (bytes ^ static_cast<uint8_t>(c)) * 1099511628211u;
        return mix(3, bytes);
      }
      default:
        return mix(4, 0);
    }
  }
  bool operator==(const XReading&) const = default;

 private:
  void mix(uint64_t kind, uint64_t content) {
    ++rows_;
    // A multiply-and-rotate step per value: cheap, and any difference in any row shows.
    hash_ = std::rotl((hash_ ^ (content + kind * 0x9E3779B97F4A7C15u)) * 0xFF51AFD7ED558CCDu, 29);
  }
  uint64_t rows_ = 0;
  uint64_t hash_ = 0;
};

}  // namespace

void SqliteRecordset::DatabaseClose::operator()(sqlite3* db) const { sqlite().sqlite3_close_v2(db); }

void SqliteRecordset::StatementFinalize::operator()(sqlite3_stmt* statement) const {
  sqlite().sqlite3_finalize(statement);
}

SqliteRecordset::SqliteRecordset(const std::string& path, const std::string& sql, SqliteOptions options)
    : options_(std::move(options)) {
  requireRegularFile(path);
  sqlite3* db = nullptr;
  // No URI parsing: the path names a file and nothing else, and read-only means read-only.
  const int opened = sqlite().sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  db_.reset(db);
  if (opened != SQLITE_OK) {
    if (!db_) raiseError(ErrorNumber::OutOfMemory);
    raiseSourceError();
  }
  configureReadingConnection(db);
  sqlite().sqlite3_progress_handler(db, kProgressInterval, &SqliteRecordset::progress, this);
  findVirtualTables();
  prepare(sql);
  bindParameters();

  const int columns = sqlite().sqlite3_column_count(statement_.get());
  records_ =
      KeptRecords(static_cast<int16_t>(std::min(columns, static_cast<int>(std::numeric_limits<int16_t>::max()))));
  std::vector<std::string> names;
  for (int16_t i = 0; i < records_.fieldCount(); ++i) names.push_back(fieldName(i));
  RecordLimits limits = options_.limits;
  if (options_.reducer) {
    // The reducer reads every field it is given and keeps a bounded number of rows.
    limits.mostRecords = std::numeric_limits<std::size_t>::max();
    limits.drawnFields = nullptr;
  }
  limitTo(limits, names);
  if (options_.reducer) reduce(*options_.reducer);
  start();
}

SqliteRecordset::~SqliteRecordset() = default;

void SqliteRecordset::findVirtualTables() {
  sqlite3* db = db_.get();
  sqlite3_stmt* statement = nullptr;
  const char kQuery[] = "SELECT name FROM sqlite_schema WHERE type = 'table' AND sql LIKE 'CREATE VIRTUAL TABLE%'";
  // A file that is no database fails here as it would on the query; its message comes then.
  if (sqlite().sqlite3_prepare_v2(db, kQuery, -1, &statement, nullptr) != SQLITE_OK) {
    sqlite().sqlite3_finalize(statement);
    return;
  }
  const std::unique_ptr<sqlite3_stmt, StatementFinalize> held(statement);
  while (sqlite().sqlite3_step(statement) == SQLITE_ROW) {
    const auto* name = reinterpret_cast<const char*>(sqlite().sqlite3_column_text(statement, 0));
    if (name != nullptr) authority_.virtualTables.emplace_back(name);
  }
  sqlite().sqlite3_reset(statement);
}

void SqliteRecordset::prepare(const std::string& sql) {
  sqlite3* db = db_.get();
  // It stays in place for as long as the statement lives, as SQLite prepares it again
  // after a change of schema.
  sqlite().sqlite3_set_authorizer(db, allowOnlyReading, &authority_);
  sqlite3_stmt* statement = nullptr;
  const char* tail = nullptr;
  const int prepared = sqlite().sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &statement, &tail);
  statement_.reset(statement);
  if (authority_.refused) raiseError(ErrorNumber::RecordsetSourceError, kNotARead);
  if (prepared != SQLITE_OK) raiseSourceError();
  if (!statement_) raiseError(ErrorNumber::RecordsetSourceError, "the query holds no statement");
  // A second statement would be silently left unrun; say so instead.
  sqlite3_stmt* second = nullptr;
  const int remaining = static_cast<int>(sql.c_str() + sql.size() - tail);
  const int preparedSecond = sqlite().sqlite3_prepare_v2(db, tail, remaining, &second, nullptr);
  sqlite().sqlite3_finalize(second);
  // A second statement the authorizer refused is a second statement all the same.
  if (second != nullptr || authority_.refused)
    raiseError(ErrorNumber::RecordsetSourceError, "the query holds more than one statement");
  if (preparedSecond != SQLITE_OK) raiseSourceError();
  // What the authorizer cannot see (VACUUM INTO writes a new file) SQLite itself reports;
  // a statement that returns no columns (REINDEX with nothing to do) is no query either.
  if (!sqlite().sqlite3_stmt_readonly(statement_.get()) || sqlite().sqlite3_column_count(statement_.get()) == 0)
    raiseError(ErrorNumber::RecordsetSourceError, kNotARead);
}

void SqliteRecordset::bindParameters() {
  sqlite3_stmt* statement = statement_.get();
  const int wanted = sqlite().sqlite3_bind_parameter_count(statement);
  if (static_cast<std::size_t>(wanted) < options_.parameters.size())
    raiseError(ErrorNumber::RecordsetSourceError, "the query takes " + std::to_string(wanted) + " parameters, not " +
                                                      std::to_string(options_.parameters.size()));
  for (std::size_t i = 0; i < options_.parameters.size(); ++i) {
    const int place = static_cast<int>(i) + 1;
    const BoundValue& value = options_.parameters[i];
    int bound = SQLITE_OK;
    if (const auto* integer = std::get_if<int64_t>(&value))
      bound = sqlite().sqlite3_bind_int64(statement, place, *integer);
    else if (const auto* real = std::get_if<double>(&value))
      bound = sqlite().sqlite3_bind_double(statement, place, *real);
    else
      bound = sqlite().sqlite3_bind_text(statement, place, std::get<std::string>(value).c_str(),
                                         static_cast<int>(std::get<std::string>(value).size()), SQLITE_TRANSIENT);
    if (bound != SQLITE_OK) raiseSourceError();
  }
}

std::string SqliteRecordset::fieldName(int16_t ordinal) const {
  const char* name = sqlite().sqlite3_column_name(statement_.get(), ordinal);
  return name != nullptr ? name : "";
}

std::string SqliteRecordset::timeLimitMessage() const {
  return "the query was stopped at its time limit of " + durationText(options_.statementTimeout);
}

void SqliteRecordset::raiseSourceError() const {
  raiseError(ErrorNumber::RecordsetSourceError, sqlite().sqlite3_errmsg(db_.get()));
}

std::chrono::nanoseconds SqliteRecordset::coarseNow() const {
  if (options_.clock) return options_.clock();
  // The coarse clock is read without a system call, cheaply enough for every step.
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

int SqliteRecordset::progress(void* self) {
  auto& records = *static_cast<SqliteRecordset*>(self);
  if (records.options_.stopRequested && records.options_.stopRequested()) {
    records.interrupted_ = true;
    return 1;
  }
  if (records.spent_ + (records.coarseNow() - records.stepStarted_) <= records.options_.statementTimeout) return 0;
  records.timedOut_ = true;
  return 1;
}

bool SqliteRecordset::advance(bool timed) {
  // Found once a step: the library's table is behind a guard of its own.
  const SqliteLibrary& lib = sqlite();
  sqlite3_stmt* statement = statement_.get();
  if (timed) stepStarted_ = coarseNow();
  const int result = lib.sqlite3_step(statement);
  if (timed || result != SQLITE_ROW || ++untimedSteps_ == kStepsPerClockReading) {
    const std::chrono::nanoseconds now = coarseNow();
    spent_ += now - stepStarted_;
    stepStarted_ = now;
    untimedSteps_ = 0;
  }
  // A query of many short steps is held to its limit here, as no step reaches the handler.
  if (result == SQLITE_ROW && spent_ > options_.statementTimeout) {
    timedOut_ = true;
    lib.sqlite3_reset(statement);
    raiseError(ErrorNumber::RecordsetSourceError, timeLimitMessage());
  }
  if (result == SQLITE_DONE) {
    lib.sqlite3_reset(statement);
    return false;
  }
  if (result != SQLITE_ROW) {
    // The statement keeps the error until it is reset; take the message first.
    const std::string message = interrupted_ ? std::string("the query was interrupted")
                                : timedOut_  ? timeLimitMessage()
                                             : std::string(lib.sqlite3_errmsg(db_.get()));
    lib.sqlite3_reset(statement);
    if (result == SQLITE_NOMEM) raiseError(ErrorNumber::OutOfMemory);
    raiseError(ErrorNumber::RecordsetSourceError, message);
  }
  return true;
}

template <typename Row>
void SqliteRecordset::readFields(Row& row, int fields) const {
  const SqliteLibrary& lib = sqlite();
  sqlite3_stmt* statement = statement_.get();
  for (int i = 0; i < std::min(fields, static_cast<int>(records_.fieldCount())); ++i) {
    const auto ordinal = static_cast<int16_t>(i);
    if (!readsField(ordinal)) {
      row.addNull();
      continue;
    }
    // One call for the column's value, then its type and content from the value itself.
    // The value is unprotected, which makes no difference on a connection without a mutex.
    sqlite3_value* value = lib.sqlite3_column_value(statement, i);
    switch (lib.sqlite3_value_type(value)) {
      case SQLITE_INTEGER:
        row.addInteger(lib.sqlite3_value_int64(value));
        break;
      case SQLITE_FLOAT:
        row.addReal(lib.sqlite3_value_double(value));
        break;
      case SQLITE_TEXT: {
        // The bytes first, then their count, as SQLite asks.
        const auto* text = reinterpret_cast<const char*>(lib.sqlite3_value_text(value));
        if (text == nullptr) raiseError(ErrorNumber::OutOfMemory);
        const auto length = static_cast<std::size_t>(lib.sqlite3_value_bytes(value));
        checkFieldBytes(length, ordinal);
        row.addText(std::string_view(text, length));
        break;
      }
      case SQLITE_BLOB: {
        // The count first: a blob of zeros is made only when its bytes are asked for.
        const auto length = static_cast<std::size_t>(lib.sqlite3_value_bytes(value));
        checkFieldBytes(length, ordinal);
        const auto* blob = static_cast<const uint8_t*>(lib.sqlite3_value_blob(value));
        // A blob of no bytes comes back as a null pointer.
        row.addBlob(length > 0 ? std::span<const uint8_t>(blob, length) : std::span<const uint8_t>());
        break;
      }
      default:
        row.addNull();
        break;
    }
  }
}

bool SqliteRecordset::step(KeptRow& row, int fields, bool timed) {
  if (!advance(timed)) return false;
  row.clear();
  readFields(row, fields);
  return true;
}

bool SqliteRecordset::readMore() {
  if (pendingFailure_) {
    const RuntimeError failure = std::move(*pendingFailure_);
    pendingFailure_.reset();
    throw failure;
  }
  // Rows are read a batch at a time, the clock read around the batch. A failure after the
  // batch's first row is kept for the next call, which a move makes only once it needs the
  // row that failed: every move still meets the error where a read row by row would.
  stepStarted_ = coarseNow();
  untimedSteps_ = 0;
  constexpr bool kEachStepTimed = false;
  int read = 0;
  const int toRead = static_cast<int>(std::min<std::size_t>(kRowsPerRead, rowsBeforeLimit()));
  try {
    for (; read < toRead; ++read) {
      if (!advance(kEachStepTimed)) {
        // The statement was reset at its end: stepping it again would run it again.
        finishReading();
        break;
      }
      KeptRecords::NewRow row = records_.newRow();
      readFields(row, records_.fieldCount());
      records_.append(row);
      checkKept();
    }
  } catch (const RuntimeError& error) {
    if (read == 0) throw;
    pendingFailure_ = error;
  }
  if (read == toRead) spent_ += coarseNow() - stepStarted_;
  return read > 0;
}

void SqliteRecordset::reduce(RowReducer& reducer) {
  // Both runs read one snapshot of the file, so the ends found by the first are those the
  // second meets.
  sqlite3* db = db_.get();
  authority_.ownStatement = true;
  const int begun = sqlite().sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  authority_.ownStatement = false;
  if (begun != SQLITE_OK) raiseSourceError();
  struct EndRead {
    SqliteRecordset& records;
    ~EndRead() {
      records.authority_.ownStatement = true;
      sqlite().sqlite3_exec(records.db_.get(), "COMMIT", nullptr, nullptr, nullptr);
      records.authority_.ownStatement = false;
    }
  } endRead{*this};
  finishReading();
  // Both runs step without a pause: the clock is read every few thousand steps, and the
  // little work done on each row between two steps is counted with the query's time.
  constexpr bool kEachStepTimed = false;
  stepStarted_ = coarseNow();
  untimedSteps_ = 0;
  // The ends are needed for their x alone.
  KeptRow first, last;
  if (!step(first, 1, kEachStepTimed)) return;
  last = first;
  // Of the rows after the first, field 0 of the last alone is kept: a number is held as
  // it comes, any other value read into the row.
  const SqliteLibrary& lib = sqlite();
  sqlite3_stmt* statement = statement_.get();
  enum class Held { Row, Integer, Real } held = Held::Row;
  int64_t integer = 0;
  double real = 0;
  // The x of every row and their count, as the first reading gave them: the columns come
  // from its ends, so a second reading with other x (a volatile value) would be reduced on
  // columns not its own.
  XReading firstReading;
  firstReading.add(first);
  while (advance(kEachStepTimed)) {
    sqlite3_value* x = lib.sqlite3_column_value(statement, 0);
    switch (lib.sqlite3_value_type(x)) {
      case SQLITE_INTEGER:
        integer = lib.sqlite3_value_int64(x);
        firstReading.addInteger(integer);
        held = Held::Integer;
        break;
      case SQLITE_FLOAT:
        real = lib.sqlite3_value_double(x);
        firstReading.addReal(real);
        held = Held::Real;
        break;
      default:
        last.clear();
        readFields(last, 1);
        firstReading.add(last);
        held = Held::Row;
        break;
    }
  }
  if (held != Held::Row) {
    last.clear();
    if (held == Held::Integer)
      last.addInteger(integer);
    else
      last.addReal(real);
  }
  std::vector<std::string> names;
  for (int16_t i = 0; i < records_.fieldCount(); ++i) names.push_back(fieldName(i));
  reducer.begin(names, first, last);
  stepStarted_ = coarseNow();
  untimedSteps_ = 0;
  XReading secondReading;
  while (step(row_, records_.fieldCount(), kEachStepTimed)) {
    secondReading.add(row_);
    reducer.add(row_, records_);
  }
  if (secondReading != firstReading)
    raiseError(ErrorNumber::RecordsetSourceError, "the query gave other rows on a second reading");
  reducer.end(records_);
}

}  // namespace tessil::platform
