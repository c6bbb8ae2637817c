// Streaming an SQLite query result through the recordset moves.
#include "platform/sqlite_recordset.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>

#include "platform/runtime_error.h"
#include "platform/utf16.h"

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

Variant textValue(const unsigned char* text, int length) {
  return Variant::string(fromUtf8(std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length))));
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

  const int columns = sqlite3_column_count(statement);
  fieldCount_ = static_cast<int16_t>(std::min(columns, static_cast<int>(std::numeric_limits<int16_t>::max())));
  lastRow_.resize(static_cast<std::size_t>(fieldCount_));
  position_ = step() ? Position::OnStatementRow : Position::PastEnd;
}

SqliteRecordset::~SqliteRecordset() = default;

void SqliteRecordset::raiseSourceError() const { raiseError(ErrorNumber::RecordsetSourceError, sqlite3_errmsg(db_.get())); }

bool SqliteRecordset::step() {
  const int result = sqlite3_step(statement_.get());
  if (result == SQLITE_ROW) return true;
  if (result == SQLITE_DONE) return false;
  // The statement keeps the error until it is reset; take the message first.
  position_ = Position::PastEnd;
  const std::string message = sqlite3_errmsg(db_.get());
  sqlite3_reset(statement_.get());
  raiseError(ErrorNumber::RecordsetSourceError, message);
}

bool SqliteRecordset::restart() {
  sqlite3_reset(statement_.get());
  rowIndex_ = 0;
  return step();
}

void SqliteRecordset::moveFirst() {
  if (position_ == Position::OnStatementRow && rowIndex_ == 0) return;
  if (!restart()) {
    position_ = Position::PastEnd;
    raiseError(ErrorNumber::NoCurrentRecord);
  }
  position_ = Position::OnStatementRow;
}

void SqliteRecordset::moveLast(int32_t) {
  if (position_ == Position::OnLastRowCopy) return;
  if (!restart()) {
    position_ = Position::PastEnd;
    raiseError(ErrorNumber::NoCurrentRecord);
  }
  // The last row is known to be last only once the step after it says so, and then the
  // statement has let go of it: every row is copied into the one buffer on the way.
  sqlite3_stmt* statement = statement_.get();
  do {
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
    ++rowIndex_;
  } while (step());
  position_ = Position::OnLastRowCopy;
}

void SqliteRecordset::moveNext() {
  switch (position_) {
    case Position::PastEnd: raiseError(ErrorNumber::NoCurrentRecord);
    case Position::OnLastRowCopy: position_ = Position::PastEnd; return;
    case Position::OnStatementRow:
      ++rowIndex_;
      if (!step()) position_ = Position::PastEnd;
      return;
  }
}

Variant SqliteRecordset::currentValue(int16_t ordinal) const {
  if (position_ == Position::OnLastRowCopy) {
    const CopiedValue& copy = lastRow_[static_cast<std::size_t>(ordinal)];
    const auto* bytes = reinterpret_cast<const unsigned char*>(copy.bytes.data());
    const int length = static_cast<int>(copy.bytes.size());
    switch (copy.storageClass) {
      case SQLITE_INTEGER: return integerValue(copy.integer);
      case SQLITE_FLOAT: return Variant::real(copy.real);
      case SQLITE_TEXT: return textValue(bytes, length);
      case SQLITE_BLOB: return binaryValue(bytes, length);
      default: return Variant::null();
    }
  }
  if (position_ != Position::OnStatementRow) raiseError(ErrorNumber::NoCurrentRecord);
  sqlite3_stmt* statement = statement_.get();
  switch (sqlite3_column_type(statement, ordinal)) {
    case SQLITE_INTEGER: return integerValue(sqlite3_column_int64(statement, ordinal));
    case SQLITE_FLOAT: return Variant::real(sqlite3_column_double(statement, ordinal));
    case SQLITE_TEXT: {
      // The text first, then its length, as SQLite asks.
      const unsigned char* text = sqlite3_column_text(statement, ordinal);
      if (text == nullptr) raiseError(ErrorNumber::OutOfMemory);
      return textValue(text, sqlite3_column_bytes(statement, ordinal));
    }
    case SQLITE_BLOB: {
      const void* blob = sqlite3_column_blob(statement, ordinal);
      return binaryValue(blob, sqlite3_column_bytes(statement, ordinal));
    }
    default: return Variant::null();
  }
}

}  // namespace tessil::platform
