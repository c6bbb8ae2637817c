// Where a legend box goes: the corner of the plot where it hides the fewest points.
#pragma once

#include <span>
#include <vector>

namespace tessil::plot {

/// A point on the plot surface, y downwards; a gap is NaN and is hidden by no box.
struct SurfacePoint {
  double x;
  double y;
};

/// The corners in the order a tie is settled: the first of them with the fewest points wins.
enum class LegendCorner { TopRight, TopLeft, BottomLeft, BottomRight };

struct LegendPlacement {
  LegendCorner corner;
  /// The box's top left on the surface.
  double left;
  double top;
  /// How many points the box hides there.
  long hidden;
};

/// Places a `boxWidth` x `boxHeight` box `margin` in from the edges of a `width` x `height`
/// surface, in the corner where it covers the fewest points of all `series`.
LegendPlacement placeLegend(std::span<const std::vector<SurfacePoint>> series, double width, double height,
                            double boxWidth, double boxHeight, double margin);

}  // namespace tessil::plot
