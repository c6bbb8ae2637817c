// The view's rows through readQueryView, drawn through the control's members.
#include "host/commands/query_view_reading.h"

#include <array>
#include <vector>

#include "platform/elements/element.h"
#include "platform/runtime/runtime_error.h"
#include "reduce/view_columns.h"

namespace tessil::host {

namespace {

control::ChartView extentsOf(ChartControl& control) {
  const auto extent = [&](std::string_view getter) { return platform::toDouble(control.call(getter)); };
  return {extent("getMinX"), extent("getMaxX"), extent("getMinY"), extent("getMaxY")};
}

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
      extents_(extentsOf(control)),
      logarithmicX_(control.elementTree().chartSettings().xScale == control::AxisScale::Logarithmic),
      surfaceWidth_(control.elementTree().grafico().scaleWidth()),
      pixelWidth_(control.elementTree().grafico().image().width()) {}

control::ChartView QueryViewReading::viewOrExtents(const std::optional<control::ChartView>& view) const {
  return view.value_or(extents_);
}

ViewReading::Rows QueryViewReading::read(const std::optional<control::ChartView>& view, int32_t pixelWidth) {
  const control::ChartView shown = viewOrExtents(view);
  if (!(shown.minX < shown.maxX))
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
  // The surface's own width in scale units where the window is as wide as it was, else 15
  // units a pixel, as the control lays it out.
  const double surfaceWidth =
      pixelWidth == pixelWidth_ ? surfaceWidth_ : pixelWidth * static_cast<double>(platform::kTwipsPerPixel);
  const plot::ViewColumns columns(shown.minX, shown.maxX, logarithmicX_, surfaceWidth, pixelWidth);
  return std::make_shared<const std::vector<plot::ViewPoint>>(plot::readQueryView(query_, columns, *cancel));
}

void QueryViewReading::cancel() noexcept {
  const std::lock_guard lock(mutex_);
  if (running_) running_->cancel();
}

void QueryViewReading::show(const std::optional<control::ChartView>& view, const Rows& rows) {
  using platform::Variant;
  const auto& points = *static_cast<const std::vector<plot::ViewPoint>*>(rows.get());
  const control::ChartView shown = viewOrExtents(view);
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
