// The mapping of a chart's window of the data onto its surface, linear or logarithmic on
// each axis, exact at both ends.
#pragma once

#include <cmath>

#include "platform/elements/element.h"

namespace tessil::plot {

/// A chart's segments are cut to its surface and this much around it (in surface units), so
/// a far-off end never has to pass through single precision. The cut works on places offset
/// by the margin, so a point inside the cut is drawn at (place + margin) - margin.
inline constexpr double kChartClipMargin = 150;

/// A picture strokes the curve cut to its surface and this much around it (in surface
/// units): far enough that the cut never shows, as the stroke's width and round ends reach
/// past the points it joins.
inline constexpr double kPictureClipMargin = 4 * platform::kTwipsPerPixel;

/// One axis: `low` at 0 and `high` at `length`, through log10 of each when `logarithmic`.
class AxisMapping {
 public:
  AxisMapping(double low, double high, bool logarithmic, double length)
      : logarithmic_(logarithmic), origin_(transform(low)), scale_(length / (transform(high) - transform(low))) {}

  /// The distance of `value` from the axis's low end, in surface units; NaN for a gap (and
  /// for a value at or below 0 on a log axis, which the chart refuses before mapping).
  double place(double value) const { return (transform(value) - origin_) * scale_; }
  /// place(value) over the axis's length: 0 at low, 1 at high.
  double fraction(double value, double length) const { return place(value) / length; }

 private:
  double transform(double value) const { return logarithmic_ ? std::log10(value) : value; }

  bool logarithmic_;
  double origin_;
  double scale_;
};

/// A surface `width` x `height`, x growing rightward from the left edge and y upward from
/// the bottom edge.
struct ChartMapping {
  AxisMapping x;
  AxisMapping y;
  double height;

  double mapX(double value) const { return x.place(value); }
  double mapY(double value) const { return height - y.place(value); }
};

}  // namespace tessil::plot
