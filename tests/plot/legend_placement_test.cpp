// Legend placement: the corner hiding the fewest points, and how a tie is settled.
#include "plot/legend_placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tessil::plot {
namespace {

constexpr double kWidth = 400, kHeight = 300, kBoxWidth = 100, kBoxHeight = 60, kMargin = 8;

std::vector<SurfacePoint> line(double x1, double y1, double x2, double y2, int n = 200) {
  std::vector<SurfacePoint> points;
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / (n - 1);
    points.push_back({x1 + (x2 - x1) * t, y1 + (y2 - y1) * t});
  }
  return points;
}

LegendCorner cornerFor(const std::vector<std::vector<SurfacePoint>>& series) {
  return placeLegend(series, kWidth, kHeight, kBoxWidth, kBoxHeight, kMargin).corner;
}

TEST(LegendPlacement, GoesWhereTheFewestPointsAre) {
  // A rising line crosses the bottom left and the top right: the top left is free first.
  EXPECT_EQ(cornerFor({line(0, kHeight, kWidth, 0)}), LegendCorner::TopLeft);
  // A falling line leaves the top right free.
  EXPECT_EQ(cornerFor({line(0, 0, kWidth, kHeight)}), LegendCorner::TopRight);
  // A line along the top, and a second along the left: the bottom right alone is free.
  EXPECT_EQ(cornerFor({line(0, 20, kWidth, 20), line(20, 0, 20, kHeight)}), LegendCorner::BottomRight);
  // Every corner covered, the bottom left least.
  EXPECT_EQ(cornerFor({line(0, 30, kWidth, 30, 400), line(0, kHeight - 30, kWidth, kHeight - 30, 100)}),
            LegendCorner::BottomLeft);
}

TEST(LegendPlacement, TiesGoToTheTopRightAndGapsHideNothing) {
  EXPECT_EQ(cornerFor({}), LegendCorner::TopRight);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(cornerFor({{{nan, nan}, {nan, 20}, {kWidth - 20, nan}}}), LegendCorner::TopRight);
  const auto placed = placeLegend(std::vector<std::vector<SurfacePoint>>{line(0, kHeight, kWidth, 0)}, kWidth, kHeight,
                                  kBoxWidth, kBoxHeight, kMargin);
  EXPECT_EQ(placed.hidden, 0);
  EXPECT_DOUBLE_EQ(placed.left, kMargin);
  EXPECT_DOUBLE_EQ(placed.top, kMargin);
}

}  // namespace
}  // namespace tessil::plot
