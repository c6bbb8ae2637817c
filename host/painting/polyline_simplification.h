// Fewer points for a polyline that is only to be rasterized: those that change no pixel go.
#pragma once

#include <vector>

namespace tessil::host {

struct CurvePoint {
  double x;
  double y;
};

/// Each run of consecutive points within one column `columnWidth` wide comes down to at
/// most four, in their order: the run's first and last points and its lowest and highest.
/// The line through them covers the same rows of that column, so a picture `columnWidth`
/// a pixel shows the same curve; a chart of tens of thousands of points across a few
/// hundred pixels keeps four points a pixel column. One pass, whatever the shape.
std::vector<CurvePoint> reduceToColumns(const std::vector<CurvePoint>& points, double columnWidth);

}  // namespace tessil::host
