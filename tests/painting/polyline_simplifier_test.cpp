// The curve's points a renderer could not show are left out, and no point strays further;
// the column reduction keeps, as points come, what a reduction with all of them in hand keeps.
#include "painting/polyline_simplification.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace tessil::host {
namespace {

struct Point {
  double x, y;
};

// The points kept of a polyline starting at `points[0]`, the start among them.
std::vector<Point> simplified(const std::vector<Point>& points) {
  std::vector<Point> kept{points.front()};
  PolylineSimplifier polyline;
  polyline.start(points.front().x, points.front().y);
  const auto lineTo = [&](double x, double y) { kept.push_back({x, y}); };
  for (std::size_t i = 1; i < points.size(); ++i) polyline.add(points[i].x, points[i].y, lineTo);
  polyline.finish(lineTo);
  return kept;
}

double distanceToSegment(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  const double t = length2 == 0 ? 0 : std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0);
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

double distanceToPolyline(Point p, const std::vector<Point>& line) {
  double best = std::hypot(p.x - line.front().x, p.y - line.front().y);
  for (std::size_t i = 1; i < line.size(); ++i) best = std::min(best, distanceToSegment(p, line[i - 1], line[i]));
  return best;
}

TEST(PolylineSimplifier, PointsAlongOneLineBecomeOneSegmentEndingOnTheLastPoint) {
  std::vector<Point> points;
  for (int i = 0; i <= 1000; ++i) points.push_back({i * 0.25, 3 + i * 0.5});
  const auto kept = simplified(points);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept.back().x, 250);
  EXPECT_EQ(kept.back().y, 503);
}

TEST(PolylineSimplifier, KeepsTurnsBackSpikesAndADot) {
  const auto spike = simplified({{0, 0}, {10, 0}, {20, 0}, {21, 300}, {22, 0}, {30, 0}});
  EXPECT_EQ(spike.size(), 5u);
  EXPECT_EQ(spike[2].y, 300);
  const auto back = simplified({{0, 0}, {100, 0}, {200, 0}, {50, 0}});
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[1].x, 200);
  EXPECT_EQ(back[2].x, 50);
  // A segment of no length is drawn as the stroke's dot.
  EXPECT_EQ(simplified({{5, 5}, {5, 5}}).size(), 2u);
}

TEST(PolylineSimplifier, NoPointStraysFurtherThanAnEighthOfAPixel) {
  std::mt19937 random(7);
  std::normal_distribution<double> step(0, 0.3);
  for (int trial = 0; trial < 8; ++trial) {
    std::vector<Point> points{{0, 0}};
    for (int i = 0; i < 2000; ++i) points.push_back({points.back().x + 0.2, points.back().y + step(random) * trial});
    const auto kept = simplified(points);
    EXPECT_LT(kept.size(), points.size());
    for (const Point& p : points) ASSERT_LE(distanceToPolyline(p, kept), platform::kTwipsPerPixel / 8) << trial;
    EXPECT_EQ(kept.back().y, points.back().y);
  }
}

// Each run of consecutive points within one column keeps its first, first lowest, first
// highest and last points, each once and in their order; four points or fewer stay whole.
std::vector<CurvePoint> reducedWithAllInHand(const std::vector<CurvePoint>& points, double width) {
  if (points.size() <= 4) return points;
  std::vector<CurvePoint> kept;
  std::size_t first = 0, lowest = 0, highest = 0;
  const auto closeRun = [&](std::size_t last) {
    std::array<std::size_t, 4> run{first, lowest, highest, last};
    std::sort(run.begin(), run.end());
    for (std::size_t i = 0; i < run.size(); ++i)
      if (i == 0 || run[i] != run[i - 1]) kept.push_back(points[run[i]]);
  };
  for (std::size_t i = 1; i < points.size(); ++i) {
    if (std::floor(points[i].x / width) != std::floor(points[first].x / width)) {
      closeRun(i - 1);
      first = lowest = highest = i;
      continue;
    }
    if (points[i].y < points[lowest].y) lowest = i;
    if (points[i].y > points[highest].y) highest = i;
  }
  closeRun(points.size() - 1);
  return kept;
}

TEST(ColumnReduction, KeepsAsItGoesWhatTheWholePolylineKeeps) {
  constexpr double kWidth = 15;
  std::mt19937 random(11);
  std::uniform_real_distribution<double> anywhere(-3000, 3000);
  std::vector<CurvePoint> noise, walk, zigzag, ties;
  for (int i = 0; i < 3000; ++i) {
    noise.push_back({anywhere(random), anywhere(random)});
    walk.push_back({i * 0.37 - 200, std::sin(i * 0.05) * 900});
    zigzag.push_back({(i % 90) * (i / 90 % 2 ? -1.0 : 1.0) * 2.5, i % 7 * 10.0});
    ties.push_back({i * kWidth / 8, (i % 3) * 1.0});  // exact column edges, equal lows and highs
  }
  const std::vector<std::vector<CurvePoint>> shapes{
      {{1, 5}},
      {{1, 5}, {2, 3}, {3, 4}, {4, 1}},  // four in one column: kept whole
      {{1, 5}, {2, 3}, {3, 4}, {4, 1}, {5, 2}},
      {{1, 5}, {20, 9}, {40, 1}, {60, 7}, {80, 3}, {100, 3}},  // a column a point
      {{-1, 0}, {-2, 4}, {1, 4}, {2, 0}, {-3, 8}, {3, 8}, {14.9, -1}, {15, 2}},
      noise,
      walk,
      zigzag,
      ties,
  };
  for (std::size_t s = 0; s < shapes.size(); ++s) {
    SCOPED_TRACE(s);
    ColumnReduction columns(kWidth);
    std::vector<CurvePoint> kept;
    const auto keep = [&](const CurvePoint& p) { kept.push_back(p); };
    for (const CurvePoint& p : shapes[s]) columns.add(p, keep);
    columns.finish(keep);
    const auto expected = reducedWithAllInHand(shapes[s], kWidth);
    ASSERT_EQ(kept.size(), expected.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
      EXPECT_EQ(kept[i].x, expected[i].x) << i;
      EXPECT_EQ(kept[i].y, expected[i].y) << i;
    }
  }
}

}  // namespace
}  // namespace tessil::host
