// A recordset over the result of a query on an SQLite database file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/recordset.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tessil::platform {

/// The records of one query, read from a database file opened read-only, so that reading
/// never changes the database. Records stream from the prepared statement: moving to the
/// first record runs the query again, moving to the last steps through to the end keeping
/// one copy of the row in hand, so memory does not grow with the number of records.
///
/// Values keep their storage class: an integer is a Long where it fits in 32 bits and a
/// Double where it does not, a real is a Double, text a String, NULL is Null and a blob a
/// BinaryValue (which converts to nothing: error 13). A database that cannot be opened, a
/// query that does not prepare or a step that fails raises error 3146 with SQLite's message.
class SqliteRecordset : public Recordset {
 public:
  /// Opens `path` and runs `sql`, which must be a single statement; the new recordset
  /// stands on the first record.
  SqliteRecordset(const std::string& path, const std::string& sql);
  ~SqliteRecordset() override;

  void moveFirst() override;
  void moveLast(int32_t options = 0) override;
  void moveNext() override;
  bool eof() const override { return position_ == Position::PastEnd; }

 protected:
  int16_t fieldCount() const override { return fieldCount_; }
  Variant currentValue(int16_t ordinal) const override;

 private:
  // Where the current record lives: in the statement, or (after moveLast has stepped past
  // it) in the copy of the last row.
  enum class Position { OnStatementRow, OnLastRowCopy, PastEnd };

  /// One column of a row copied out of the statement, in its storage class.
  struct CopiedValue {
    int storageClass = 0;
    int64_t integer = 0;
    double real = 0;
    std::string bytes;
  };

  struct DatabaseClose {
    void operator()(sqlite3* db) const;
  };
  struct StatementFinalize {
    void operator()(sqlite3_stmt* statement) const;
  };

  /// Steps the statement: true on a row, false at the end; error 3146 when it fails.
  bool step();
  /// Runs the query again from its start and steps to its first row.
  bool restart();
  [[noreturn]] void raiseSourceError() const;

  std::unique_ptr<sqlite3, DatabaseClose> db_;
  std::unique_ptr<sqlite3_stmt, StatementFinalize> statement_;
  int16_t fieldCount_ = 0;
  Position position_ = Position::PastEnd;
  // Rows stepped since the query was last started; 0 on its first row.
  uint64_t rowIndex_ = 0;
  std::vector<CopiedValue> lastRow_;
};

}  // namespace tessil::platform
