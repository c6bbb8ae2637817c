// Streaming an SQLite query result through the recordset moves.
#include "platform/recordsets/sqlite_recordset.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>

#include "platform/runtime/runtime_error.h"
#include "platform/runtime/utf16.h"

namespace tessil::platform {

namespace {

// A writer holds its lock only while it commits; waiting this long rides that out without
// ever waiting without end.
constexpr int kBusyTimeoutMilliseconds = 2000;

Variant integerValue(int64_t value) {
  if (value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max())
    return Variant::longInteger(static_cast<int32_t>(value));
  return Variant::real(static_cast<double>(value));
}

Variant textValue(const void* text, int length) {
  if (length <= 0) return Variant::string(u"");
  return Variant::string(fromUtf8(std::string_view(static_cast<const char*>(text), static_cast<std::size_t>(length))));
}

Variant binaryValue(const void* bytes, int length) {
  // A blob of no bytes comes back as a null pointer.
  std::vector<uint8_t> copy;
  if (length > 0) {
    const auto* begin = static_cast<const uint8_t*>(bytes);
    copy.assign(begin, begin + length);
  }
  return Variant::object(std::make_shared<BinaryValue>(std::move(copy)));
}

}  // namespace

void SqliteRecordset::DatabaseClose::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

void SqliteRecordset::StatementFinalize::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

SqliteRecordset::SqliteRecordset(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  // No URI parsing: the path names a file and nothing else, and read-only means read-only.
  const int opened = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  db_.reset(db);
  if (opened != SQLITE_OK) {
    if (!db_) raiseError(ErrorNumber::OutOfMemory);
    raiseSourceError();
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kBusyTimeoutMilliseconds);

  sqlite3_stmt* statement = nullptr;
  const char* tail = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &statement, &tail) != SQLITE_OK)
    raiseSourceError();
  statement_.reset(statement);
  if (!statement_) raiseError(ErrorNumber::RecordsetSourceError, "the query holds no statement");
  // A second statement would be silently left unrun; say so instead.
  sqlite3_stmt* second = nullptr;
  const int remaining = static_cast<int>(sql.c_str() + sql.size() - tail);
  if (sqlite3_prepare_v2(db, tail, remaining, &second, nullptr) != SQLITE_OK) raiseSourceError();
  if (second != nullptr) {
    sqlite3_finalize(second);
    raiseError(ErrorNumber::RecordsetSourceError, "the query holds more than one statement");
  }
  const int columns = sqlite3_column_count(statement_.get());
  fieldCount_ = static_cast<int16_t>(std::min(columns, static_cast<int>(std::numeric_limits<int16_t>::max())));
  lastRow_.resize(static_cast<std::size_t>(fieldCount_));
  restart();
  position_ = 0;
  pastEnd_ = !stepForward();
}

SqliteRecordset::~SqliteRecordset() = default;

std::string SqliteRecordset::fieldName(int16_t ordinal) const {
  const char* name = sqlite3_column_name(statement_.get(), ordinal);
  return name != nullptr ? name : "";
}

void SqliteRecordset::raiseSourceError() const { raiseError(ErrorNumber::RecordsetSourceError, sqlite3_errmsg(db_.get())); }

void SqliteRecordset::restart() const {
  sqlite3_reset(statement_.get());
  statementRow_ = kNotStarted;
}

uint32_t SqliteRecordset::dataVersion() const {
  // Changes whenever another connection has changed the file; read inside a run, whose
  // read transaction keeps it steady.
  unsigned int version = 0;
  sqlite3_file_control(db_.get(), "main", SQLITE_FCNTL_DATA_VERSION, &version);
  return version;
}

void SqliteRecordset::copyRow() const {
  sqlite3_stmt* statement = statement_.get();
  for (int i = 0; i < fieldCount_; ++i) {
    CopiedValue& copy = lastRow_[static_cast<std::size_t>(i)];
    copy.storageClass = sqlite3_column_type(statement, i);
    switch (copy.storageClass) {
      case SQLITE_INTEGER: copy.integer = sqlite3_column_int64(statement, i); break;
      case SQLITE_FLOAT: copy.real = sqlite3_column_double(statement, i); break;
      case SQLITE_TEXT:
      case SQLITE_BLOB: {
        // The bytes first, then their count, as SQLite asks.
        const auto* bytes = copy.storageClass == SQLITE_TEXT
                                ? reinterpret_cast<const char*>(sqlite3_column_text(statement, i))
                                : static_cast<const char*>(sqlite3_column_blob(statement, i));
        const int length = sqlite3_column_bytes(statement, i);
        if (length > 0) copy.bytes.assign(bytes, static_cast<std::size_t>(length));
        else copy.bytes.clear();
        break;
      }
      default: break;
    }
  }
}

bool SqliteRecordset::stepForward() const {
  // The last row is known to be last only once the step after it says so, and then the
  // statement has let go of it: until it is known, the row in hand is copied first.
  if (!lastRowKnown_ && statementRow_ >= 0) copyRow();
  const bool firstStep = statementRow_ == kNotStarted;
  const int result = sqlite3_step(statement_.get());
  if (result == SQLITE_ROW || result == SQLITE_DONE) {
    if (firstStep) {
      runVersion_ = dataVersion();
      if (runVersion_ != knownVersion_) {
        knownCount_ = -1;
        lastRowKnown_ = false;
      }
    }
    if (result == SQLITE_ROW) {
      statementRow_ = firstStep ? 0 : statementRow_ + 1;
      return true;
    }
    knownCount_ = firstStep ? 0 : statementRow_ + 1;
    lastRowKnown_ = knownCount_ > 0;
    knownVersion_ = runVersion_;
    statementRow_ = kFinished;
    return false;
  }
  // The statement keeps the error until it is reset; take the message first.
  pastEnd_ = true;
  const std::string message = sqlite3_errmsg(db_.get());
  restart();
  raiseError(ErrorNumber::RecordsetSourceError, message);
}

void SqliteRecordset::catchUp() const {
  if (statementRow_ == position_) return;
  if (statementRow_ < 0 || statementRow_ > position_) restart();
  while (statementRow_ < position_) {
    if (!stepForward()) {
      // The database changed between runs and no longer holds this record.
      pastEnd_ = true;
      raiseError(ErrorNumber::NoCurrentRecord);
    }
  }
}

void SqliteRecordset::moveFirst() {
  position_ = 0;
  if (statementRow_ != 0) {
    restart();
    if (!stepForward()) {
      pastEnd_ = true;
      raiseError(ErrorNumber::NoCurrentRecord);
    }
  }
  pastEnd_ = false;
}

void SqliteRecordset::moveLast(int32_t) {
  if (!knowledgeHolds()) {
    restart();
    if (!stepForward()) {
      pastEnd_ = true;
      raiseError(ErrorNumber::NoCurrentRecord);
    }
    if (!knowledgeHolds()) {
      while (stepForward()) {
      }
    }
  }
  // The last row is read from its copy, so the run can end now and let go of its lock.
  restart();
  position_ = knownCount_ - 1;
  pastEnd_ = false;
}

void SqliteRecordset::moveNext() {
  if (pastEnd_) raiseError(ErrorNumber::NoCurrentRecord);
  if (onLastRowCopy() || knowledgeHolds()) {
    ++position_;
    pastEnd_ = position_ >= knownCount_;
    // Past the end nothing more is read: the run ends, and with it its read lock.
    if (pastEnd_) restart();
    return;
  }
  // Until the end has been seen, only a step can tell whether another record follows.
  catchUp();
  ++position_;
  pastEnd_ = !stepForward();
}

Variant SqliteRecordset::currentValue(int16_t ordinal) const {
  if (pastEnd_) raiseError(ErrorNumber::NoCurrentRecord);
  if (onLastRowCopy()) {
    const CopiedValue& copy = lastRow_[static_cast<std::size_t>(ordinal)];
    switch (copy.storageClass) {
      case SQLITE_INTEGER: return integerValue(copy.integer);
      case SQLITE_FLOAT: return Variant::real(copy.real);
      case SQLITE_TEXT: return textValue(copy.bytes.data(), static_cast<int>(copy.bytes.size()));
      case SQLITE_BLOB: return binaryValue(copy.bytes.data(), static_cast<int>(copy.bytes.size()));
      default: return Variant::null();
    }
  }
  catchUp();
  sqlite3_value* value = sqlite3_column_value(statement_.get(), ordinal);
  switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER: return integerValue(sqlite3_value_int64(value));
    case SQLITE_FLOAT: return Variant::real(sqlite3_value_double(value));
    case SQLITE_TEXT: {
      // The text first, then its length, as SQLite asks.
      const unsigned char* text = sqlite3_value_text(value);
      if (text == nullptr) raiseError(ErrorNumber::OutOfMemory);
      return textValue(text, sqlite3_value_bytes(value));
    }
    case SQLITE_BLOB: {
      const void* blob = sqlite3_value_blob(value);
      return binaryValue(blob, sqlite3_value_bytes(value));
    }
    default: return Variant::null();
  }
}

}  // namespace tessil::platform
