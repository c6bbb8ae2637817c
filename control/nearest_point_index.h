// The point of a chart nearest to a pixel of its surface, found through the pixel columns.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace tessil::control {

/// Points placed on a surface in pixels, held per pixel column, so that the point nearest to
/// a pixel is found by looking at the columns outward from the pixel's and stopping once a
/// column is farther than the best point found: a few columns' points, not every point.
class NearestPointIndex {
 public:
  struct Point {
    double px;  // on the surface, in pixels from the left
    double py;  // in pixels from the top
    int32_t series;
    uint32_t index;  // the point's place in its series
  };

  /// For a surface `pixelWidth` pixels wide; points left or right of it go to its edge
  /// columns (their distance is still measured from where they are).
  explicit NearestPointIndex(int32_t pixelWidth);

  void add(const Point& point);
  /// The point nearest to (px, py) by distance on the surface, of the points added with a
  /// finite place (the others are not indexed); none when there are none. Of equal distance
  /// the first added.
  std::optional<Point> nearest(double px, double py) const;
  std::size_t size() const { return points_.size(); }

 private:
  int32_t columnOf(double px) const;
  void build() const;

  int32_t pixelWidth_;
  std::vector<Point> points_;
  // Points ordered by column, and where each column's run starts (one more than columns).
  mutable bool built_ = true;
  mutable std::vector<uint32_t> order_;
  mutable std::vector<uint32_t> starts_;
};

}  // namespace tessil::control
