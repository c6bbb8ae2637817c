// The statement a source runs to read a query's rows for a chart's view, bounded and grouped
// in the database.
#pragma once

#include <string>

#include "reduce/view_columns.h"

namespace tessil::plot {

enum class ViewDialect { SQLite, PostgreSQL };

/// A statement over a query whose rows feed a ViewReduction: each of its rows holds
/// `pairsPerRow` pairs of x and y, as doubles, field after field.
struct ViewStatement {
  std::string sql;
  int pairsPerRow = 1;
};

/// The rows of `sql` (fields `xName` and `yName`, y not NULL; x the field divided by
/// `xDivisor`, as a recordset's x is its first field in thousandths) that the view can draw: those
/// within the view's reading bounds, and the nearest one on each side of them (the rows the
/// line enters from and leaves to). On SQLite these are the rows themselves, read through
/// an index on x where the table has one. On PostgreSQL, on a linear axis, they come grouped
/// by the view's pixel columns in one aggregate without an order, which the server may run
/// in parallel, computed in its double precision exactly as ViewColumns computes them.
ViewStatement viewStatement(ViewDialect dialect, const std::string& sql, const std::string& xName,
                            const std::string& yName, const ViewColumns& columns, double xDivisor = 1);

}  // namespace tessil::plot
