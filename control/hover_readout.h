// The point under the cursor: a chart's points placed on its surface for the view it shows,
// the one nearest a pixel, and the line that reads it out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "control/chart_series.h"
#include "control/chart_settings.h"
#include "control/nearest_point_index.h"
#include "control/view_gestures.h"

namespace tessil::control {

class Curvetta;

/// A point of the chart as the cursor finds it.
struct HoverPoint {
  double x, y;
  /// Its place on the surface, in pixels from the top-left corner.
  double px, py;
  /// Its series (from 0) and that series' name.
  int32_t series;
  std::u16string seriesName;
};

/// Every point of `series` placed on `surface` as `view` maps it, indexed by pixel column.
/// Built once for a view; asking costs a few columns' points, not every point.
class HoverPoints {
 public:
  HoverPoints(const std::vector<ChartSeries>& series, const ChartView& view, const GestureSurface& surface);
  /// The chart's kept series and the view a gesture starts from (gestureStartView).
  explicit HoverPoints(const Curvetta& chart);

  /// The point nearest to the surface pixel (px, py); none for a chart without points.
  std::optional<HoverPoint> nearest(double px, double py) const;

 private:
  const std::vector<ChartSeries>* series_;
  NearestPointIndex index_;
};

/// "NAME  x = X  y = Y" (no name where the series has none): numbers to seven significant
/// digits with `decimalSeparator`, x as an instant in full on a time axis in its zone.
std::u16string readoutText(const HoverPoint& point, const ChartSettings& settings, char16_t decimalSeparator);

}  // namespace tessil::control
