// The nearest point through the pixel columns against every point measured.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "control/nearest_point_index.h"

namespace tessil::control {
namespace {

using Point = NearestPointIndex::Point;

TEST(NearestPointIndex, FindsThePointAScanOfEveryPointFinds) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> x(-50, 450), y(-20, 220);
  for (const int count : {1, 3, 500, 32767}) {
    SCOPED_TRACE(count);
    NearestPointIndex index(400);
    std::vector<Point> points;
    for (int i = 0; i < count; ++i) {
      // Some in runs of one column, some steep: far in y beside near in x.
      const Point p{i % 5 == 0 ? 200.5 : x(random), i % 7 == 0 ? y(random) * 50 : y(random), i % 3,
                    static_cast<uint32_t>(i)};
      points.push_back(p);
      index.add(p);
    }
    for (int q = 0; q < 300; ++q) {
      const double qx = x(random), qy = y(random);
      const Point* best = nullptr;
      for (const Point& p : points)
        if (!best || std::hypot(p.px - qx, p.py - qy) < std::hypot(best->px - qx, best->py - qy)) best = &p;
      const auto found = index.nearest(qx, qy);
      ASSERT_TRUE(found);
      EXPECT_EQ(found->index, best->index) << qx << ", " << qy;
    }
  }
}

TEST(NearestPointIndex, PassesOverPointsThatCannotBePlaced) {
  NearestPointIndex index(100);
  EXPECT_FALSE(index.nearest(5, 5));
  index.add({std::nan(""), 5, 0, 0});
  index.add({5, INFINITY, 0, 1});
  EXPECT_FALSE(index.nearest(5, 5));
  index.add({90, 90, 1, 2});
  index.add({-1e300, 5, 0, 3});  // far left, held in the first column
  EXPECT_EQ(index.nearest(5, 5)->index, 2u);
  EXPECT_EQ(index.nearest(0, 5)->index, 2u);
  EXPECT_FALSE(index.nearest(std::nan(""), 5));
  EXPECT_EQ(index.size(), 2u);
}

}  // namespace
}  // namespace tessil::control
