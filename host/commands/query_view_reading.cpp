// The view's rows through readQueryView, drawn through the control's members.
#include "host/commands/query_view_reading.h"

#include <array>
#include <vector>

#include "platform/elements/element.h"
#include "platform/recordsets/recordset_sources.h"
#include "platform/runtime/runtime_error.h"
#include "reduce/pixel_run_reduction.h"
#include "reduce/view_columns.h"

namespace tessil::host {

namespace {

// The whole query's records, read to the end on the worker, for drawFromRecordset to replay.
struct WholeQuery {
  platform::RecordsetRef records;
};

// A NULL or NaN y among a view's rows as the draw of every row takes it: a break with gaps
// on, refused with them off.
plot::ViewQuery withGaps(plot::ViewQuery query, ChartControl& control) {
  query.gaps = control.elementTree().chartSettings().gaps ? plot::ViewGaps::Breaks : plot::ViewGaps::Refused;
  return query;
}

}  // namespace

QueryViewReading::QueryViewReading(plot::ViewQuery query, ChartControl& control)
    : query_(withGaps(std::move(query), control)),
      control_(control),
      logarithmicX_(control.elementTree().chartSettings().xScale == control::AxisScale::Logarithmic),
      surfaceWidth_(control.elementTree().grafico().scaleWidth()),
      pixelWidth_(control.elementTree().grafico().image().width()) {}

// The surface's own width in scale units where the window is as wide as it was, else 15
// units a pixel, as the control lays it out.
double QueryViewReading::surfaceWidthFor(int32_t pixelWidth) const {
  return pixelWidth == pixelWidth_ ? surfaceWidth_ : pixelWidth * static_cast<double>(platform::kTwipsPerPixel);
}

ViewReading::Rows QueryViewReading::read(const std::optional<control::ChartView>& view, int32_t pixelWidth) {
  if (view && !(view->minX < view->maxX))
    platform::raiseErrorAbout(platform::ErrorNumber::InvalidPropertyValue, "a view's xmin is below its xmax");
  auto cancel = std::make_shared<platform::QueryCancel>();
  {
    const std::lock_guard lock(mutex_);
    running_ = cancel;
  }
  struct Finished {
    QueryViewReading& reading;
    ~Finished() {
      const std::lock_guard lock(reading.mutex_);
      reading.running_.reset();
    }
  } finished{*this};
  if (!view) return readWhole(pixelWidth, cancel);
  const plot::ViewColumns columns(view->minX, view->maxX, logarithmicX_, surfaceWidthFor(pixelWidth), pixelWidth);
  return std::make_shared<const std::vector<plot::ViewPoint>>(plot::readQueryView(query_, columns, *cancel));
}

// Every record of the query with the reduction the chart's first drawing made for the
// surface, read and kept here so that the control's thread only replays them.
ViewReading::Rows QueryViewReading::readWhole(int32_t pixelWidth,
                                              const std::shared_ptr<platform::QueryCancel>& cancel) const {
  const int16_t column = query_.column;
  platform::RecordLimits limits;
  limits.drawnFields = [column](const std::vector<std::string>&) { return std::vector<int16_t>{0, column}; };
  auto whole = std::make_shared<WholeQuery>();
  try {
    whole->records = platform::openRecordset(
        {.kind = query_.source == plot::ViewQuery::Source::PostgreSQL ? "postgresql" : "sqlite",
         .location = query_.location,
         .statement = query_.sql,
         .reducer = std::make_shared<plot::PixelRunReduction>(column, surfaceWidthFor(pixelWidth), pixelWidth),
         .limits = std::move(limits),
         .cancel = cancel,
         .allowPrivilegedRole = query_.allowPrivilegedRole});
    while (!whole->records->eof()) whole->records->moveNext();
  } catch (...) {
    // SQLite's stop is an interrupted query to it; to the window it is the cancel.
    if (cancel->cancelled()) platform::raiseError(platform::ErrorNumber::UserInterrupt);
    throw;
  }
  if (cancel->cancelled()) platform::raiseError(platform::ErrorNumber::UserInterrupt);
  return whole;
}

void QueryViewReading::cancel() noexcept {
  const std::lock_guard lock(mutex_);
  if (running_) running_->cancel();
}

void QueryViewReading::show(const std::optional<control::ChartView>& view, const Rows& rows) {
  using platform::Variant;
  if (!view) {
    const auto& whole = *static_cast<const WholeQuery*>(rows.get());
    control_.call("autoView");
    control_.call("drawFromRecordset", std::array{Variant::object(whole.records), Variant::integer(query_.column)});
    return;
  }
  const auto& points = *static_cast<const std::vector<plot::ViewPoint>*>(rows.get());
  const control::ChartView& shown = *view;
  // No row in the view: the chart stays as it was, and says why.
  if (points.empty())
    platform::raiseErrorAbout(platform::ErrorNumber::InvalidUseOfNull, "the view holds no record of the query");
  control_.call("setView", std::array{Variant::real(shown.minX), Variant::real(shown.maxX), Variant::real(shown.minY),
                                      Variant::real(shown.maxY)});
  auto table = std::make_shared<platform::DoubleArray>(
      std::vector<platform::ArrayBound>{{1, 2}, {1, static_cast<int32_t>(points.size())}});
  std::span<double> elements = table->elements();
  for (std::size_t i = 0; i < points.size(); ++i) {
    elements[2 * i] = points[i].x;
    elements[2 * i + 1] = points[i].y;
  }
  control_.call("drawLinear", std::array{Variant::array(std::move(table)), Variant::integer(1)});
}

}  // namespace tessil::host
