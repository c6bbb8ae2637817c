// Where a legend box goes.
#include "plot/legend_placement.h"

#include <array>

namespace tessil::plot {

// Tries the box in four corners, counts the points each would cover, and returns the corner with
// the lowest count. For a width of 400, a margin of 10 and a box of 100, the right-hand boxes
// start at 290. A point counts for each box it lies in when boxes overlap.
LegendPlacement placeLegend(std::span<const std::vector<SurfacePoint>> series, double width, double height,
                            double boxWidth, double boxHeight, double margin) {
  const double left = margin;
  const double right = width - margin - boxWidth;
  const double top = margin;
  const double bottom = height - margin - boxHeight;
  std::array<LegendPlacement, 4> corners = {{
      {LegendCorner::TopRight, right, top, 0},
      {LegendCorner::TopLeft, left, top, 0},
      {LegendCorner::BottomLeft, left, bottom, 0},
      {LegendCorner::BottomRight, right, bottom, 0},
  }};
  for (const auto& points : series) {
    for (const SurfacePoint p : points) {
      // Comparisons with NaN are false, so a gap falls in no box.
      for (auto& corner : corners) {
        if (p.x >= corner.left && p.x <= corner.left + boxWidth && p.y >= corner.top && p.y <= corner.top + boxHeight)
          ++corner.hidden;
      }
    }
  }
  LegendPlacement best = corners[0];
  // Strictly less, so on a tie the earlier corner stays.
  for (const auto& corner : corners)
    if (corner.hidden < best.hidden) best = corner;
  return best;
}

}  // namespace tessil::plot
