// Reading a query of an SQLite file for a chart's view: the view's statement stepped
// through, each row into the reduction as it comes, and a way to stop it from another thread.
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "platform/recordsets/query_cancel.h"
#include "reduce/view_columns.h"
#include "reduce/view_reduction.h"
#include "reduce/view_statement.h"

namespace tessil::plot {

/// The points the view draws of the query `sql` (x in field `xName`, y in `yName`) of the
/// SQLite file at `path`, opened read-only; x is the field divided by `xDivisor`. Raises error 3146 with SQLite's
/// message when the file or the query cannot be read, or the query holds more than one statement. None when `cancelled`
/// is true or becomes true before the read ends (while the statement runs it is looked at every few thousand of
/// SQLite's steps), so a newer view ends an older read at once and no stale points come back. With `cancel` (whose
/// flag `cancelled` is) its cancel interrupts the statement at once, inside a long step too (sqlite3_interrupt). A row
/// with a NULL y as `gaps` says (viewStatement); refused, it is error 94.
std::optional<std::vector<ViewPoint>> readSqliteView(const std::string& path, const std::string& sql,
                                                     const std::string& xName, const std::string& yName,
                                                     const ViewColumns& columns, const std::atomic<bool>& cancelled,
                                                     double xDivisor = 1, platform::QueryCancel* cancel = nullptr,
                                                     ViewGaps gaps = ViewGaps::PassedOver);

}  // namespace tessil::plot
