// The statement a source runs to read a query's rows for a chart's view, bounded and grouped
// in the database.
#pragma once

#include <string>
#include <vector>

#include "reduce/view_columns.h"

namespace tessil::plot {

enum class ViewDialect { SQLite, PostgreSQL };

/// What a view's read does with a row whose y is NULL (or NaN on PostgreSQL): passes it
/// over; reads it so that the caller can refuse it, as a draw with gaps off does; or takes
/// it as a break in the line, as a draw with gaps on does.
enum class ViewGaps { PassedOver, Refused, Breaks };

/// A statement over a query whose rows feed a ViewReduction: each of its rows holds
/// `pairsPerRow` pairs of x and y, as doubles, field after field.
struct ViewStatement {
  std::string sql;
  int pairsPerRow = 1;
  /// PostgreSQL with ViewGaps::Refused: each row ends with its count of NULL y; where it
  /// has none, a NaN among its y is a NaN among the rows.
  bool countsGaps = false;
};

/// The rows of `sql` (fields `xName` and `yName`, y not NULL; x the field divided by
/// `xDivisor`, as a recordset's x is its first field in thousandths) that the view can draw: those
/// within the view's reading bounds, and the nearest one on each side of them (the rows the
/// line enters from and leaves to). On SQLite these are the rows themselves, read through
/// an index on x where the table has one. On PostgreSQL, on a linear axis, they come grouped
/// by the view's pixel columns in one aggregate without an order, which the server may run
/// in parallel, computed in its double precision exactly as ViewColumns computes them.
///
/// With ViewGaps::Refused the rows with a NULL or NaN y come too: on SQLite as they are, on
/// PostgreSQL counted in each group (countsGaps). With ViewGaps::Breaks the neighbours may be
/// such rows (the line then neither enters nor leaves), and on PostgreSQL the groups are split
/// at `breaks`, the sorted x of the gap rows within the reading bounds (viewGapStatement), a
/// row of a break's x after it.
ViewStatement viewStatement(ViewDialect dialect, const std::string& sql, const std::string& xName,
                            const std::string& yName, const ViewColumns& columns, double xDivisor = 1,
                            ViewGaps gaps = ViewGaps::PassedOver, const std::vector<double>& breaks = {});

/// The distinct x (divided as viewStatement divides it) of the rows within the view's
/// reading bounds whose y is NULL or NaN, one field a row.
std::string viewGapStatement(ViewDialect dialect, const std::string& sql, const std::string& xName,
                             const std::string& yName, const ViewColumns& columns, double xDivisor = 1);

}  // namespace tessil::plot
