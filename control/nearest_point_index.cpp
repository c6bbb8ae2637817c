// Nearest points by column: a counting sort of the points into their columns, then an
// outward search.
#include "control/nearest_point_index.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessil::control {

NearestPointIndex::NearestPointIndex(int32_t pixelWidth) : pixelWidth_(std::max(pixelWidth, 1)) {}

int32_t NearestPointIndex::columnOf(double px) const {
  return static_cast<int32_t>(std::clamp(std::floor(px), 0.0, static_cast<double>(pixelWidth_ - 1)));
}

void NearestPointIndex::add(const Point& point) {
  if (!std::isfinite(point.px) || !std::isfinite(point.py)) return;
  points_.push_back(point);
  built_ = false;
}

void NearestPointIndex::build() const {
  starts_.assign(static_cast<std::size_t>(pixelWidth_) + 1, 0);
  for (const Point& p : points_) ++starts_[static_cast<std::size_t>(columnOf(p.px)) + 1];
  for (std::size_t c = 1; c < starts_.size(); ++c) starts_[c] += starts_[c - 1];
  order_.assign(points_.size(), 0);
  std::vector<uint32_t> next(starts_.begin(), starts_.end() - 1);
  for (uint32_t i = 0; i < points_.size(); ++i) order_[next[static_cast<std::size_t>(columnOf(points_[i].px))]++] = i;
  built_ = true;
}

std::optional<NearestPointIndex::Point> NearestPointIndex::nearest(double px, double py) const {
  if (points_.empty() || std::isnan(px) || std::isnan(py)) return std::nullopt;
  if (!built_) build();
  const int32_t home = columnOf(px);
  double best = std::numeric_limits<double>::infinity();
  uint32_t found = 0;
  const auto look = [&](int32_t column) {
    for (uint32_t k = starts_[static_cast<std::size_t>(column)]; k < starts_[static_cast<std::size_t>(column) + 1];
         ++k) {
      const Point& p = points_[order_[k]];
      const double d = std::hypot(p.px - px, p.py - py);
      if (d < best || (d == best && order_[k] < found)) {
        best = d;
        found = order_[k];
      }
    }
  };
  look(home);
  // A point `step` columns away is more than step - 1 pixels away (more still where the edge
  // columns hold points beyond the surface), so the search stops at the first such column
  // farther than the best point found.
  for (int32_t step = 1; step < pixelWidth_ && step - 1 <= best; ++step) {
    if (home - step >= 0) look(home - step);
    if (home + step < pixelWidth_) look(home + step);
  }
  return points_[found];
}

}  // namespace tessil::control
