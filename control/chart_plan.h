// What a chart will show, worked out whole before anything is changed: extents, the window
// of the data and its mapping onto the surface, the tick labels and their places; and the
// segments of a series under that mapping.
#pragma once

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "control/chart_series.h"
#include "control/chart_settings.h"
#include "platform/elements/segment_clipping.h"
#include "platform/runtime/checked_arithmetic.h"
#include "platform/runtime/color.h"
#include "platform/runtime/time_zone.h"
#include "plot/chart_mapping.h"

namespace tessil::control {

/// The labels of one axis: their texts and, for round ticks, their places along the axis
/// (0 at the low end, 1 at the high end); no places means the five quarter points.
struct AxisLabels {
  std::vector<std::u16string> texts;
  std::vector<double> places;
  std::vector<double> minorPlaces;
  friend bool operator==(const AxisLabels&, const AxisLabels&) = default;
};

/// A segment in the surface's twips.
struct PlannedLine {
  float x1, y1, x2, y2;
};

struct ChartPlan {
  /// The extents the getters return: the union of the series, 10 (the headroom) added to
  /// the largest y where the ticks are the specified ones.
  double maxX = 0, minX = 0, maxY = 0, minY = 0;
  /// The window of the data mapped onto the surface.
  ChartView view{};
  AxisLabels x, y;
  /// Grid lines and tick marks, drawn under the series.
  std::vector<PlannedLine> grid;
  std::vector<PlannedLine> marks;
  /// The surface's size in twips, and the window mapped onto it.
  double width = 0, height = 0;
  plot::ChartMapping mapping{plot::AxisMapping(0, 1, false, 1), plot::AxisMapping(0, 1, false, 1), 1};
};

/// The tick marks' and the grid's colours.
inline constexpr platform::OleColor kGridColor = 0xE0E0E0;
inline constexpr platform::OleColor kTickMarkColor = 0x404040;

/// Plans a chart of series whose extents together are `data` on a surface `width` x
/// `height` twips with `settings`. Raises where the chart cannot be drawn: error 5 for a
/// value at or below 0 on a log axis, error 6 for an instant outside the years 1..9999 on a
/// time axis, error 11 for a surface with no room.
ChartPlan planChart(const ChartSettings& settings, const SeriesExtents& data, double width, double height,
                    char16_t decimalSeparator);

/// Error 6 where a segment of `series` under the plan's mapping would have a coordinate
/// beyond single precision (a window far narrower than the data); then nothing of it may be
/// drawn. Series that pass are drawn by forEachSegment without an error.
void checkSegments(const ChartPlan& plan, const ChartSeries& series);

namespace detail {

// forEachSegment with the x of point i read by `xAt(i)`.
template <typename XAt, typename Line>
void forEachSegmentOf(const ChartPlan& plan, const ChartSeries& series, XAt xAt, Line& line) {
  constexpr double kMargin = plot::kChartClipMargin;
  const double boxWidth = plan.width + 2 * kMargin, boxHeight = plan.height + 2 * kMargin;
  const std::size_t count = series.size();
  const double* ys = series.y.data();
  bool open = false;
  double px = 0, py = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const double xi = xAt(i);
    if (std::isnan(xi)) {
      open = false;
      continue;
    }
    const double x = plan.mapping.mapX(xi);
    const double y = plan.mapping.mapY(ys[i]);
    if (open) {
      double x0 = px + kMargin, y0 = py + kMargin, x1 = x + kMargin, y1 = y + kMargin;
      // A segment inside the box, the usual one, is what the cut would leave of it.
      const bool inside = x0 >= 0 && x0 <= boxWidth && y0 >= 0 && y0 <= boxHeight && x1 >= 0 && x1 <= boxWidth &&
                          y1 >= 0 && y1 <= boxHeight;
      if (inside || platform::clipSegmentToBox(x0, y0, x1, y1, boxWidth, boxHeight))
        line(platform::toSingle(x0 - kMargin), platform::toSingle(y0 - kMargin), platform::toSingle(x1 - kMargin),
             platform::toSingle(y1 - kMargin));
    }
    px = x;
    py = y;
    open = true;
  }
}

}  // namespace detail

/// Calls `line(x1, y1, x2, y2)` with each segment of `series` under the plan's mapping, in
/// the surface's twips, cut to the surface and a margin around it; a gap breaks the line.
/// Raises error 6 only for a series checkSegments refuses.
template <typename Line>
void forEachSegment(const ChartPlan& plan, const ChartSeries& series, Line&& line) {
  if (series.x.empty())
    detail::forEachSegmentOf(
        plan, series, [&series](std::size_t i) { return series.evenX(i); }, line);
  else
    detail::forEachSegmentOf(
        plan, series, [xs = series.x.data()](std::size_t i) { return xs[i]; }, line);
}

}  // namespace tessil::control
