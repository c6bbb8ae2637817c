// What a chart will show, worked out whole before anything is changed: extents, the window
// of the data, the tick labels and their places, and every segment to draw.
#pragma once

#include <string>
#include <vector>

#include "control/chart_series.h"
#include "control/chart_settings.h"
#include "platform/runtime/color.h"
#include "platform/runtime/time_zone.h"

namespace tessil::control {

/// The labels of one axis: their texts and, for round ticks, their places along the axis
/// (0 at the low end, 1 at the high end); no places means the five quarter points.
struct AxisLabels {
  std::vector<std::u16string> texts;
  std::vector<double> places;
  std::vector<double> minorPlaces;
};

/// A segment in the surface's twips.
struct PlannedLine {
  float x1, y1, x2, y2;
};

struct PlannedSeries {
  platform::OleColor color;
  std::vector<PlannedLine> lines;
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
  std::vector<PlannedSeries> series;
};

/// The tick marks' and the grid's colours.
inline constexpr platform::OleColor kGridColor = 0xE0E0E0;
inline constexpr platform::OleColor kTickMarkColor = 0x404040;

/// Plans `series` on a surface `width` x `height` twips with `settings`; the first series
/// without a colour of its own takes `firstColor`. Raises, and changes nothing, where the
/// chart cannot be drawn: error 5 for a value at or below 0 on a log axis, error 6 for an
/// instant outside the years 1..9999 on a time axis or a coordinate beyond single
/// precision, error 11 for a surface with no room.
ChartPlan planChart(const ChartSettings& settings, const std::vector<ChartSeries>& series, double width, double height,
                    platform::OleColor firstColor, char16_t decimalSeparator);

}  // namespace tessil::control
