// The follower's reads: the whole query, then the rows past the last x, reduced to what the
// chart shows and drawn with drawLinear.
#include "host/following/query_follower.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "control/curvetta_control.h"
#include "platform/elements/element.h"
#include "platform/recordsets/postgres_listener.h"
#include "platform/recordsets/query_cancel.h"
#include "platform/recordsets/recordset_sources.h"
#include "platform/runtime/bounded_array.h"
#include "platform/runtime/runtime_error.h"
#include "platform/runtime/utf16.h"
#include "plot/record_values.h"
#include "reduce/pixel_columns.h"
#include "reduce/pixel_run_reduction.h"
#include "reduce/run_reduction.h"
#include "reduce/view_columns.h"

namespace tessil::host {

namespace {

using platform::Variant;

std::string quotedName(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// The query as a subquery whose rows are those with a first field `comparison` (">=",
// "<=") the statement's one parameter: `select` of them. The query's closing semicolons
// would end the subquery early, and a comment on its last line would swallow what follows
// unless that starts a line. PostgreSQL names the first field anew, as a field without a
// name of its own ("?column?") may share it with another; SQLite, which cannot, names such a
// field after its text.
std::string boundedQuery(std::string sql, const std::string& select, bool postgres, const std::string& xName,
                         const char* comparison) {
  while (!sql.empty() && (std::isspace(static_cast<unsigned char>(sql.back())) || sql.back() == ';')) sql.pop_back();
  if (postgres)
    return "SELECT " + select + " FROM (" + sql + "\n) AS tessil_followed (tessil_x) WHERE tessil_x " + comparison +
           " $1";
  return "SELECT " + select + " FROM (" + sql + "\n) AS tessil_followed WHERE tessil_followed." + quotedName(xName) +
         " " + comparison + " ?1";
}

// The first field as read, to be bound as the same kind of value.
platform::BoundValue boundField(const Variant& field) {
  switch (field.type()) {
    case platform::VariantType::Integer:
    case platform::VariantType::Long:
      return static_cast<int64_t>(platform::toLong(field));
    case platform::VariantType::String:
      return platform::toUtf8(field.asString());
    default:
      return platform::toDouble(field);
  }
}

bool isPostgres(const plot::ViewQuery& query) { return query.source == plot::ViewQuery::Source::PostgreSQL; }

// The recordset source's name for the query's database.
std::string kindOf(const plot::ViewQuery& query) { return isPostgres(query) ? "postgresql" : "sqlite"; }

bool sameView(const control::ChartView& a, const control::ChartView& b) { return a == b; }

}  // namespace

// The pixel columns the points are kept for, and what they came from.
struct QueryFollower::Columns {
  std::optional<control::ChartView> view;
  double minX, maxX;
  bool logarithmic;
  double surfaceWidth;
  int32_t pixelWidth;
};

// What one read returned: each row's x and y, and the largest first field with its count.
struct QueryFollower::Read {
  std::vector<plot::ViewPoint> points;
  uint64_t rows = 0;
  std::optional<platform::BoundValue> lastField;
  double lastX = 0;
  uint64_t rowsAtLast = 0;
  uint64_t rowsAtOldLast = 0;
  uint64_t rowsPastOldLast = 0;
  bool reduced = false;
};

QueryFollower::QueryFollower(FollowedQuery query, std::chrono::milliseconds interval, Clock clock)
    : query_(std::move(query)), interval_(interval), clock_(std::move(clock)) {
  if (interval_.count() < 0)
    platform::raiseErrorAbout(platform::ErrorNumber::InvalidPropertyValue,
                              "a follow interval is not negative, not " + std::to_string(interval_.count()) + " ms");
  if (!query_.notifyChannel.empty() && !isPostgres(query_.query))
    platform::raiseErrorAbout(platform::ErrorNumber::InvalidPropertyValue, "notifications come from PostgreSQL only");
}

QueryFollower::~QueryFollower() = default;

std::chrono::steady_clock::time_point QueryFollower::now() const {
  return clock_ ? clock_() : std::chrono::steady_clock::now();
}

FollowStep QueryFollower::start(ChartControl& control) {
  // Listening first: a notification sent while the whole query is read is not missed.
  if (!query_.notifyChannel.empty())
    listener_ = std::make_unique<platform::PostgresListener>(query_.query.location, query_.notifyChannel);
  lastField_.reset();
  rowsSeen_ = 0;
  toldLate_ = false;
  due_ = now() + interval_;
  return readWhole(control, {});
}

bool QueryFollower::waitForRead(std::chrono::milliseconds wait) {
  if (!query_.notifyChannel.empty()) {
    // Listening again after a lost connection: what was sent meanwhile is read at once.
    if (!listener_) {
      listener_ = std::make_unique<platform::PostgresListener>(query_.query.location, query_.notifyChannel);
      return true;
    }
    try {
      return listener_->wait(wait);
    } catch (const platform::RuntimeError&) {
      listener_.reset();
      throw;
    }
  }
  const auto left = due_ - now();
  if (left <= std::chrono::steady_clock::duration::zero()) return true;
  if (wait.count() <= 0) return false;
  std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, wait));
  return now() >= due_;
}

FollowStep QueryFollower::poll(ChartControl& control, std::chrono::milliseconds wait) {
  if (!waitForRead(wait)) return {};
  // Due again one interval on, whatever this read does: a failed read is tried again then.
  due_ = now() + interval_;
  const control::Curvetta& tree = control.elementTree();
  const platform::PictureBox& grafico = tree.grafico();
  // A view the follower did not give the chart, or a new size, needs what the points kept
  // for the old columns no longer hold.
  const bool columnsMoved =
      columns_ && (columns_->surfaceWidth != grafico.scaleWidth() || columns_->pixelWidth != grafico.image().width() ||
                   columns_->logarithmic != (tree.chartSettings().xScale == control::AxisScale::Logarithmic) ||
                   columns_->view.has_value() != tree.chartSettings().view.has_value() ||
                   (columns_->view && !sameView(*columns_->view, *tree.chartSettings().view)));
  if (!lastField_ || columnsMoved) return readWhole(control, {});
  return readNew(control);
}

QueryFollower::Read QueryFollower::readQuery(const ChartControl& control, bool whole) {
  const plot::ViewQuery& query = query_.query;
  const bool postgres = isPostgres(query);
  platform::RecordsetDescription description{.kind = kindOf(query),
                                             .location = query.location,
                                             .statement = query.sql,
                                             .allowPrivilegedRole = query.allowPrivilegedRole};
  const int16_t column = query.column;
  description.limits.drawnFields = [column](const std::vector<std::string>&) {
    return std::vector<int16_t>{0, column};
  };
  Read read;
  if (!whole) {
    description.statement = boundedQuery(query.sql, "*", postgres, xName_, ">=");
    description.parameters.push_back(*lastField_);
  } else if (query_.reduce) {
    description.reducer = plot::reduceToSurface(control.elementTree().grafico(),
                                                [column](const std::vector<std::string>&) { return column; });
    read.reduced = true;
  }
  platform::RecordsetRef records = platform::openRecordset(std::move(description));
  ++statements_;
  const platform::Recordset::Use reading(*records);
  if (whole) xName_ = records->fields().count() > 0 ? records->fields().item(0).name() : std::string();
  for (; !records->eof(); records->moveNext()) {
    ++read.rows;
    const Variant field = records->fields().item(0).value();
    const Variant yField = records->fields().item(column).value();
    if (field.isNull() || yField.isNull()) continue;
    const double x = plot::recordX(*records);
    const double y = plot::recordY(*records, column);
    if (std::isnan(x) || std::isnan(y)) continue;
    if (!whole && x == lastX_) ++read.rowsAtOldLast;
    if (!whole && x > lastX_) ++read.rowsPastOldLast;
    if (!read.lastField || x > read.lastX) {
      read.lastField = boundField(field);
      read.lastX = x;
      read.rowsAtLast = 0;
    }
    if (x == read.lastX) ++read.rowsAtLast;
    read.points.push_back({x, y});
  }
  rowsRead_ += read.rows;
  return read;
}

uint64_t QueryFollower::rowsUpToLast() {
  const plot::ViewQuery& query = query_.query;
  platform::RecordsetDescription description{
      .kind = kindOf(query),
      .location = query.location,
      .statement = boundedQuery(query.sql, "count(*)", isPostgres(query), xName_, "<="),
      .allowPrivilegedRole = query.allowPrivilegedRole};
  description.parameters.push_back(*lastField_);
  platform::RecordsetRef records = platform::openRecordset(std::move(description));
  ++statements_;
  const platform::Recordset::Use reading(*records);
  return records->eof() ? 0 : static_cast<uint64_t>(platform::toDouble(records->fields().item(0).value()));
}

std::vector<plot::ViewPoint> QueryFollower::readView(const ChartControl& control) {
  const plot::ViewQuery& query = query_.query;
  const bool postgres = isPostgres(query);
  const control::Curvetta& tree = control.elementTree();
  const platform::PictureBox& grafico = tree.grafico();
  const control::ChartView& view = *tree.chartSettings().view;
  const auto open = [&](std::string statement, std::vector<platform::BoundValue> parameters = {}) {
    ++statements_;
    return platform::openRecordset({.kind = kindOf(query),
                                    .location = query.location,
                                    .statement = std::move(statement),
                                    .allowPrivilegedRole = query.allowPrivilegedRole,
                                    .parameters = std::move(parameters)});
  };
  std::string sql = query.sql;
  while (!sql.empty() && (std::isspace(static_cast<unsigned char>(sql.back())) || sql.back() == ';')) sql.pop_back();
  if (!postgres) {
    // The name SQLite gives the first field, for the bounded reads; no row is read.
    const platform::RecordsetRef names = open("SELECT * FROM (" + sql + "\n) LIMIT 0");
    xName_ = names->fields().count() > 0 ? names->fields().item(0).name() : std::string();
  }
  const std::string x = postgres ? "tessil_x" : "tessil_followed." + quotedName(xName_);
  const std::string from = " FROM (" + sql + "\n) AS tessil_followed" + (postgres ? " (tessil_x)" : "");
  // The largest first field, as the source gives it, to bind as it is.
  const platform::RecordsetRef last = open("SELECT max(" + x + ")" + from);
  lastField_.reset();
  if (!last->eof() && !last->fields().item(0).value().isNull()) {
    const Variant field = last->fields().item(0).value();
    lastField_ = boundField(field);
    lastX_ = plot::xOfField(field);
    const platform::RecordsetRef atLast =
        open("SELECT count(*)" + from + " WHERE " + x + " = " + (postgres ? "$1" : "?1"), {*lastField_});
    rowsAtLast_ = static_cast<uint64_t>(platform::toDouble(atLast->fields().item(0).value()));
    rowsSeen_ = rowsUpToLast();
  }
  platform::QueryCancel cancel;
  plot::ViewQuery drawn = query;
  drawn.sql = sql;
  ++statements_;
  return plot::readQueryView(
      drawn,
      plot::ViewColumns(view.minX, view.maxX, tree.chartSettings().xScale == control::AxisScale::Logarithmic,
                        grafico.scaleWidth(), grafico.image().width()),
      cancel);
}

FollowStep QueryFollower::readWhole(ChartControl& control, std::string notice) {
  if (lastField_ && !toldLate_ && rowsUpToLast() > rowsSeen_) {
    toldLate_ = true;
    notice = "Rows came with an x below the last one read: they are drawn in x order from now on.";
  }
  if (control.elementTree().chartSettings().view && control.elementTree().grafico().image().width() > 0) {
    std::vector<plot::ViewPoint> points = readView(control);
    points_.clear();
    columns_.reset();
    FollowStep step = draw(control, std::move(points), std::nullopt);
    step.read = true;
    step.notice = std::move(notice);
    return step;
  }
  Read read = readQuery(control, true);
  lastField_ = read.lastField;
  lastX_ = read.lastX;
  rowsAtLast_ = read.rowsAtLast;
  points_.clear();
  columns_.reset();
  if (lastField_) rowsSeen_ = read.reduced ? rowsUpToLast() : read.points.size();
  FollowStep step = draw(control, std::move(read.points), std::nullopt);
  step.read = true;
  step.notice = std::move(notice);
  return step;
}

FollowStep QueryFollower::readNew(ChartControl& control) {
  Read read = readQuery(control, false);
  if (read.rowsAtOldLast < rowsAtLast_) {
    // Rows the chart drew are gone: the table was truncated, or emptied and filled again.
    lastField_.reset();
    rowsSeen_ = 0;
    return readWhole(control, "The table lost rows it had: the chart starts again from the rows it holds now.");
  }
  const uint64_t newRows = read.rowsPastOldLast + (read.rowsAtOldLast - rowsAtLast_);
  const double lastBefore = lastX_;
  rowsSeen_ += newRows;
  if (read.lastField && read.lastX > lastX_) {
    lastField_ = read.lastField;
    lastX_ = read.lastX;
    rowsAtLast_ = read.rowsAtLast;
  } else {
    rowsAtLast_ = read.rowsAtOldLast;
  }
  if (newRows == 0) {
    FollowStep step;
    step.read = true;
    return step;
  }
  // The rows at the old last x come again: kept twice, they draw the same pixels.
  FollowStep step = draw(control, std::move(read.points), lastBefore);
  step.read = true;
  return step;
}

FollowStep QueryFollower::draw(ChartControl& control, std::vector<plot::ViewPoint> points,
                               std::optional<double> lastBefore) {
  points.insert(points.end(), points_.begin(), points_.end());
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());
  FollowStep step;
  if (points.empty()) return step;

  const control::Curvetta& tree = control.elementTree();
  const platform::PictureBox& grafico = tree.grafico();
  std::optional<control::ChartView> view = tree.chartSettings().view;
  const double minX = points.front().x, maxX = points.back().x;
  // A view that showed the end of the data keeps showing it, at its own width. On a linear
  // axis it moves by whole pixel columns, so the columns the points were kept for stay
  // columns of the new view: each keeps the points that draw it, and the picture stays the
  // one every row draws.
  if (view && lastBefore && *lastBefore <= view->maxX && maxX > view->maxX) {
    double shift = maxX - view->maxX;
    if (tree.chartSettings().xScale == control::AxisScale::Linear && grafico.scaleWidth() > 0) {
      const double column = (view->maxX - view->minX) * platform::kTwipsPerPixel / grafico.scaleWidth();
      if (column > 0 && std::isfinite(column)) shift = std::ceil(shift / column) * column;
    }
    view->minX += shift;
    view->maxX += shift;
  }
  Columns columns{view,
                  view ? view->minX : minX,
                  view ? view->maxX : maxX,
                  tree.chartSettings().xScale == control::AxisScale::Logarithmic,
                  grafico.scaleWidth(),
                  grafico.image().width()};
  std::vector<plot::ViewPoint> kept;
  if (tree.chartSettings().drawsAsSpecified()) {
    // drawLinear draws as specified here, in the point table's own columns: a run of points
    // in one column keeps its first, last, lowest and highest.
    const plot::PixelColumns table(columns.surfaceWidth, columns.pixelWidth, minX, maxX);
    plot::RunReduction<plot::ViewPoint> runs(false);
    const auto keep = [&](const plot::ViewPoint& p) { kept.push_back(p); };
    for (const plot::ViewPoint& p : points) runs.add(p, table.columnOfX(p.x), p.x, p.y, keep);
    runs.end(keep);
  } else if (columns.minX < columns.maxX && columns.pixelWidth > 0 && columns.surfaceWidth > 0) {
    plot::ViewReduction reduction(
        plot::ViewColumns(columns.minX, columns.maxX, columns.logarithmic, columns.surfaceWidth, columns.pixelWidth));
    for (const plot::ViewPoint& p : points) reduction.add(p.x, p.y);
    kept = reduction.points();
    // Without a view the last x lies on the image's right edge: the line ends on its
    // highest y.
    if (!view && kept.back() != points.back()) kept.push_back(points.back());
  } else {
    // One x alone: its lowest and its highest y draw what all of its rows draw.
    kept = {points.front(), points.back()};
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
  }
  points_ = kept;
  columns_ = std::make_unique<Columns>(columns);
  // drawLinear needs two points of different x; until the table has them the chart waits.
  if (kept.size() < 2 || kept.front().x == kept.back().x) return step;

  const platform::Bitmap before = grafico.image();
  // What shows beside the surface: the view it maps and the tick labels.
  const auto shown = [&] {
    std::vector<std::u16string> texts;
    for (const platform::LabelArray* labels : {&tree.ejex(), &tree.ejey()})
      for (int16_t i = 0; i < labels->count(); ++i) texts.push_back(labels->item(i).caption());
    for (const char* bound : {"getViewMinX", "getViewMaxX", "getViewMinY", "getViewMaxY"})
      texts.push_back(platform::toText(control.call(bound)));
    return texts;
  };
  const auto shownBefore = shown();
  if (view && !sameView(*view, *tree.chartSettings().view)) {
    const Variant bounds[] = {Variant::real(view->minX), Variant::real(view->maxX), Variant::real(view->minY),
                              Variant::real(view->maxY)};
    control.call("setView", bounds);
  }
  auto table = std::make_shared<platform::DoubleArray>(
      std::vector<platform::ArrayBound>{{1, 2}, {1, static_cast<int32_t>(kept.size())}});
  std::span<double> elements = table->elements();
  for (std::size_t i = 0; i < kept.size(); ++i) {
    elements[2 * i] = kept[i].x;
    elements[2 * i + 1] = kept[i].y;
  }
  const Variant arguments[] = {Variant::array(std::move(table)), Variant::integer(1)};
  control.call("drawLinear", arguments);
  step.drawn = true;

  const platform::Bitmap& after = grafico.image();
  step.wholeControl = shown() != shownBefore || after.width() != before.width() || after.height() != before.height();
  if (step.wholeControl) {
    step.changedColumns = {0, 0, after.width(), after.height()};
    return step;
  }
  int32_t first = after.width(), last = -1;
  for (int32_t x = 0; x < after.width(); ++x)
    for (int32_t y = 0; y < after.height(); ++y)
      if (!(after.pixel(x, y) == before.pixel(x, y))) {
        first = std::min(first, x);
        last = x;
        break;
      }
  if (last >= first) step.changedColumns = {first, 0, last - first + 1, after.height()};
  return step;
}

}  // namespace tessil::host
