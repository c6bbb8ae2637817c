// What a recordset source asks of a reduction that chooses, row by row, which rows to keep.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/recordsets/kept_records.h"

namespace tessil::platform {

/// The pixel column of a row as arithmetic a database can do itself: with x = field 0 /
/// xDivisor and t = (x - lowX) * scaleX, the column is floor(single(t) / unitsPerPixel),
/// held to -1 on the left of the surface and to pixelWidth on its right. A source that
/// reduces in its own SQL must reproduce every step in double precision, and leave to the
/// reduction's own rule (the row kept as it is) any row where it cannot.
struct ColumnFormula {
  double xDivisor = 1;
  double lowX = 0;
  double scaleX = 0;
  double unitsPerPixel = 1;
  int32_t pixelWidth = 0;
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
  /// The field that holds y, once begun.
  virtual int16_t yField() const = 0;
  /// The columns as arithmetic, once begun; none when every row falls in one column (the
  /// draw fails on its x range whatever is kept) or no x can be placed.
  virtual std::optional<ColumnFormula> formula() const = 0;
  /// The next row.
  virtual void add(const KeptRow& row, KeptRecords& out) = 0;
  /// After the last row.
  virtual void end(KeptRecords& out) = 0;
};

using RowReducerRef = std::shared_ptr<RowReducer>;

}  // namespace tessil::platform
