// Reading a chart's query for its view: the rows the view draws, bounded and grouped by the
// database, from SQLite or PostgreSQL, stoppable from another thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/recordsets/query_cancel.h"
#include "reduce/view_columns.h"
#include "reduce/view_reduction.h"
#include "reduce/view_statement.h"

namespace tessil::plot {

/// A query as drawFromRecordset draws it: x is its first field in thousandths, y the field
/// at `column`.
struct ViewQuery {
  enum class Source { SQLite, PostgreSQL };
  Source source = Source::SQLite;
  /// The SQLite file, or the libpq connection string.
  std::string location;
  std::string sql;
  int16_t column = 1;
  /// PostgreSQL: accept a role that can act beyond a read-only transaction.
  bool allowPrivilegedRole = false;
  /// A row with a NULL or NaN y: passed over, refused as drawFromRecordset refuses it with
  /// gaps off (error 94 for a NULL, 6 for a NaN), or a break in the line as with gaps on.
  ViewGaps gaps = ViewGaps::PassedOver;
};

/// The points the view of `columns` draws of the query, in x order (see ViewReduction),
/// read through viewStatement on a connection of its own: the rows in the view's bounds
/// and one each side, grouped by the view's columns on PostgreSQL. Rows with a NULL or NaN y
/// as query.gaps says; refused, they are error 94 or 6 before anything is returned. Error 18 when `cancel` stops the
/// read (before or while it runs), 3265 for a column the query lacks (SQLite), 3146 with the database's message for any
/// other failure of the database, its connection or the query.
std::vector<ViewPoint> readQueryView(const ViewQuery& query, const ViewColumns& columns, platform::QueryCancel& cancel);

}  // namespace tessil::plot
