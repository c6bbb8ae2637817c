// What a recordset source asks of a reduction that chooses, row by row, which rows to keep.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/recordsets/kept_records.h"

namespace tessil::platform {

/// The SQL a source speaks, for a reduction written in it.
enum class SqlDialect { PostgreSQL };

/// A field of a query as the source's SQL has it: its name, and how its values convert to
/// double precision in SQL compared with how the source reads them.
struct SqlField {
  enum class Number {
    /// An integer type: its cast rounds as the source's conversion rounds.
    Integer,
    /// A type whose text the source reads as the very double SQL's cast gives (double
    /// precision, numeric).
    Exact,
    /// Anything else: SQL cannot reproduce what the source reads.
    Other,
  };
  std::string name;
  Number number = Number::Other;
};

/// A reduction as statements of the source's SQL over a query, which number the query's
/// rows from 1 in the order the source's own reading of it gives them.
struct SqlReduction {
  /// The query's rows with their y and their group (tessil_y, tessil_c; a NULL group for a
  /// row the reduction keeps as it is), as a select list and its FROM clause.
  std::string columns;
  /// One row per group: the numbers of its first and last rows, its count of rows, the
  /// numbers of its first lowest and first highest y, whether it is the NULL group, and the
  /// y of its first, last, first lowest and first highest rows (as tessil_y has them).
  std::string groups;
  /// The rows kept of the query, numbered (tessil_n) in front of the query's own fields, in
  /// their order, each followed by its y (tessil_y) in the reading that numbered it.
  std::string runs;
  /// The field whose value tessil_y is: a row of another reading whose field holds another
  /// value shows a query that reads differently each time.
  int16_t yField = 0;
};

/// Chooses the rows of a query to keep as a source reads them: given the query's first and
/// last rows, then every row in the query's order, it appends those it keeps to the
/// records, in their order.
class RowReducer {
 public:
  virtual ~RowReducer() = default;

  /// Starts a reduction of a query whose fields have these names and whose first and last
  /// rows are these (a source may give them with field 0 alone).
  virtual void begin(const std::vector<std::string>& fieldNames, const KeptRow& first, const KeptRow& last) = 0;
  /// The reduction in `dialect` over `sql`, whose fields are `fields`, once begun: a group
  /// whose rows are consecutive is reduced to its first, last, first lowest and first highest
  /// rows, any other to what add() keeps of its rows. None when that SQL cannot reproduce
  /// the reduction; the source then gives every row to add().
  virtual std::optional<SqlReduction> inSql(SqlDialect dialect, const std::string& sql,
                                            const std::vector<SqlField>& fields) const = 0;
  /// The next row.
  virtual void add(const KeptRow& row, KeptRecords& out) = 0;
  /// After the last row.
  virtual void end(KeptRecords& out) = 0;
};

using RowReducerRef = std::shared_ptr<RowReducer>;

}  // namespace tessil::platform
