// A recordset over the result of a query on an SQLite database file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/recordsets/recordset.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tessil::platform {

/// The records of one query, read from a database file opened read-only, so that reading
/// never changes the database. Records stream from the prepared statement and memory does
/// not grow with their number: moving to the first record starts the query again, and the
/// first move to the last record steps through to the end, keeping a copy of the row in
/// hand. What a pass to the end learns (how many records there are, and the last of them)
/// spares later passes the stepping as long as the database is unchanged, which each run of
/// the query checks on its first step: a move to the last record is then free, a pass that
/// only counts steps nothing, and the statement catches up when a value is read. While a
/// run is in progress (from a move to the first record to the end of the pass) the file is
/// read-locked, as for any reader; at the end, or on the last record, it is not.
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
  bool eof() const override { return pastEnd_; }

 protected:
  int16_t fieldCount() const override { return fieldCount_; }
  Variant currentValue(int16_t ordinal) const override;
  std::string fieldName(int16_t ordinal) const override;

 private:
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

  // Where the statement stands, besides on a row (0 for the first).
  static constexpr int64_t kNotStarted = -1;
  static constexpr int64_t kFinished = -2;

  /// Ends the run of the query in hand, which lets go of its read lock.
  void restart() const;
  /// Steps to the next row, copying the row in hand first while the last row is unknown;
  /// false at the end, which makes the number of records known. The first step of a run
  /// forgets what earlier runs learned if the database has changed since.
  bool stepForward() const;
  /// True when what was learned holds for the run in hand.
  bool knowledgeHolds() const { return knownCount_ >= 0 && statementRow_ >= 0; }
  /// True when the current record is the last one and is read from its copy.
  bool onLastRowCopy() const { return lastRowKnown_ && position_ == knownCount_ - 1 && statementRow_ != position_; }
  /// Brings the statement to the current record; error 3021 if the records have gone.
  void catchUp() const;
  void copyRow() const;
  uint32_t dataVersion() const;
  [[noreturn]] void raiseSourceError() const;

  std::unique_ptr<sqlite3, DatabaseClose> db_;
  std::unique_ptr<sqlite3_stmt, StatementFinalize> statement_;
  int16_t fieldCount_ = 0;

  int64_t position_ = 0;
  // Reading a value may step the statement (or find the records gone), so the statement's
  // side of the state changes under const reads.
  mutable bool pastEnd_ = true;
  mutable int64_t statementRow_ = kNotStarted;

  // The database's version as the run in hand sees it.
  mutable uint32_t runVersion_ = 0;
  // Learned from a run that reached the end, valid while the database is unchanged.
  mutable int64_t knownCount_ = -1;
  mutable bool lastRowKnown_ = false;
  mutable uint32_t knownVersion_ = 0;
  mutable std::vector<CopiedValue> lastRow_;
};

}  // namespace tessil::platform
