// Following a query whose table grows: the rows past the last x read again and again, the
// chart drawn anew from points kept to what its view shows.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/hosting/chart_control.h"
#include "platform/elements/surface_observer.h"
#include "platform/recordsets/bound_value.h"
#include "reduce/query_view_read.h"
#include "reduce/view_reduction.h"

namespace tessil::platform {
class PostgresListener;
}

namespace tessil::host {

/// The query a chart was drawn from, as drawFromRecordset read it, to be read again.
struct FollowedQuery {
  /// The database, the query (its first field x in thousandths) and the field drawn as y,
  /// as a chart's view reads them.
  plot::ViewQuery query{};
  /// Whole reads are reduced in the database to what the surface shows.
  bool reduce = false;
  /// PostgreSQL: a channel whose notifications say when to read, in place of the interval.
  std::string notifyChannel{};
};

/// What one step of following did to the chart.
struct FollowStep {
  /// The query was read.
  bool read = false;
  /// The chart was drawn again.
  bool drawn = false;
  /// What changed on the plot surface (its own pixels, all its rows): repainting these
  /// columns shows the new picture. Empty when nothing did.
  platform::PixelRegion changedColumns;
  /// The view, the extents or the tick labels changed too: all of the control may have.
  bool wholeControl = false;
  /// Something the user should hear of once (a truncated table, rows that came late).
  std::string notice;
};

/// Follows one query for one control. Every read after the first asks only for the rows
/// whose first field is at or past the largest one read so far (the query wrapped as a
/// subquery, the bound a parameter of it), adds them to the points kept and draws those
/// with drawLinear. The points kept are the ViewReduction of every row read to the pixel
/// columns of what the chart shows (its view, or its extents without one), so they stay
/// within four a column however long the table grows. A chart whose view showed the end
/// of the data slides its view, whole width kept, when new rows pass its right edge.
///
/// A whole read of a chart with a view reads only the view's rows, through the view's own
/// reading (readQueryView), with the last x found by a statement of its own.
///
/// A table that lost rows (the rows at the last x read are fewer than before: truncated,
/// say) is read whole again and drawn from its new rows, the user told. Rows that come
/// with an x below the last one read are not among the rows past it: the next whole read
/// (after a truncation, a view the chart did not slide to, a new size) draws them in x
/// order, and the user is told once. A read that fails raises the source's error and
/// leaves the chart and the points as they were; the next step tries again.
class QueryFollower {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  /// Follows `query` every `interval` (or on each notification of its channel); `clock`
  /// (the steady clock by default) says when a read is due.
  QueryFollower(FollowedQuery query, std::chrono::milliseconds interval, Clock clock = {});
  ~QueryFollower();
  QueryFollower(const QueryFollower&) = delete;
  QueryFollower& operator=(const QueryFollower&) = delete;

  /// Reads the whole query and draws the points kept of it.
  FollowStep start(ChartControl& control);
  /// Waits at most `wait` until a read is due (the interval passed since the last one, or
  /// a notification came), then reads and draws what is new. Nothing is read when no read
  /// is due by then.
  FollowStep poll(ChartControl& control, std::chrono::milliseconds wait = {});

  const FollowedQuery& query() const { return query_; }
  std::chrono::milliseconds interval() const { return interval_; }
  /// Statements run on the database since the follower was made, and the rows their
  /// recordsets returned (a view's own reading, which reduces as it reads, not counted).
  uint64_t statements() const { return statements_; }
  uint64_t rowsRead() const { return rowsRead_; }
  /// The points kept now.
  std::size_t keptPoints() const { return points_.size(); }

 private:
  struct Columns;
  struct Read;

  std::chrono::steady_clock::time_point now() const;
  /// Waits for a notification, or until the next read is due; true when one is due.
  bool waitForRead(std::chrono::milliseconds wait);
  Read readQuery(const ChartControl& control, bool whole);
  FollowStep readWhole(ChartControl& control, std::string notice);
  FollowStep readNew(ChartControl& control);
  /// Counts the rows with x at or below the last x read.
  uint64_t rowsUpToLast();
  /// The whole read of a chart with a view: the points of the view read bounded by it and
  /// reduced to its columns (readQueryView), the last x and the rows up to it counted apart.
  std::vector<plot::ViewPoint> readView(const ChartControl& control);
  /// Adds `points` to those kept, reduces them to the columns the chart shows and draws
  /// them; a view that showed `lastBefore` (the last x before these points) slides with
  /// the data.
  FollowStep draw(ChartControl& control, std::vector<plot::ViewPoint> points, std::optional<double> lastBefore);

  FollowedQuery query_;
  std::chrono::milliseconds interval_;
  Clock clock_;
  std::chrono::steady_clock::time_point due_{};
  std::unique_ptr<platform::PostgresListener> listener_;
  std::string xName_;
  // The largest first field read, as read, its x, and how many rows had it.
  std::optional<platform::BoundValue> lastField_;
  double lastX_ = 0;
  uint64_t rowsAtLast_ = 0;
  // Rows read with x at or below lastX_, each once.
  uint64_t rowsSeen_ = 0;
  bool toldLate_ = false;
  std::vector<plot::ViewPoint> points_;
  // The columns the points were kept for.
  std::unique_ptr<Columns> columns_;
  uint64_t statements_ = 0;
  uint64_t rowsRead_ = 0;
};

}  // namespace tessil::host
