// Pixel columns of a view, from the chart's mapping and its cut.
#include "reduce/view_columns.h"

#include <algorithm>
#include <cmath>

#include "platform/elements/element.h"

namespace tessil::plot {

ViewColumns::ViewColumns(double minX, double maxX, bool logarithmic, double surfaceWidth, int32_t pixelWidth)
    : mapping_(minX, maxX, logarithmic, surfaceWidth),
      logarithmic_(logarithmic),
      surfaceWidth_(surfaceWidth),
      pixelWidth_(pixelWidth),
      origin_(logarithmic ? std::log10(minX) : minX),
      scale_(surfaceWidth / ((logarithmic ? std::log10(maxX) : maxX) - origin_)) {
  // Two pixels of the view's own width beyond the edge columns: a point there is at least a
  // pixel past them whatever the rounding of its place, and still inside the cut's box,
  // where a database works out the same column.
  static_assert((kEdgeColumns + 3) * platform::kTwipsPerPixel <= kChartClipMargin);
  const double low = origin_;
  const double high = logarithmic ? std::log10(maxX) : maxX;
  const double widening = (high - low) * (kEdgeColumns + 2) * platform::kTwipsPerPixel / surfaceWidth;
  readFrom_ = logarithmic ? std::pow(10.0, low - widening) : low - widening;
  readTo_ = logarithmic ? std::pow(10.0, high + widening) : high + widening;
}

int32_t ViewColumns::column(double x) const {
  const double place = mapping_.place(x);
  if (std::isnan(place)) return -kEdgeColumns - 2;
  // A point beyond the cut's box is drawn, if at all, on the box's edge, off the image.
  if (place < -kChartClipMargin) return -kEdgeColumns - 1;
  if (place > surfaceWidth_ + kChartClipMargin) return pixelWidth_ + kEdgeColumns;
  const float drawn = static_cast<float>((place + kChartClipMargin) - kChartClipMargin);
  const double column = std::floor(drawn / platform::kTwipsPerPixel);
  return static_cast<int32_t>(std::clamp(column, -kEdgeColumns - 1.0, static_cast<double>(pixelWidth_) + kEdgeColumns));
}

}  // namespace tessil::plot
