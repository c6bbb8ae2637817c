// The drawn points' pixel places, worked out once a drawing and indexed by pixel column.
#include "control/drawn_points.h"

#include <cmath>

#include "platform/elements/element.h"
#include "plot/chart_mapping.h"

namespace tessil::control {

namespace {

// A point this far outside the surface still counts as drawn on it: a point on the edge
// lands a rounding away from it.
constexpr double kEdgeTolerance = 1;

}  // namespace

void DrawnPoints::forget() noexcept {
  placement_ = Placement::None;
  index_.reset();
}

void DrawnPoints::placedBy(const plot::RendererMapping& mapping, double width, double height) noexcept {
  placement_ = Placement::Specified;
  specified_ = mapping;
  width_ = width;
  height_ = height;
  index_.reset();
}

void DrawnPoints::placedIn(const ChartView& window, bool logX, bool logY, double width, double height) noexcept {
  placement_ = Placement::Window;
  window_ = window;
  logX_ = logX;
  logY_ = logY;
  width_ = width;
  height_ = height;
  index_.reset();
}

void DrawnPoints::build(const std::vector<ChartSeries>& series) const {
  const double pixelWidth = width_ / platform::kTwipsPerPixel;
  const double pixelHeight = height_ / platform::kTwipsPerPixel;
  index_.emplace(static_cast<int32_t>(std::ceil(std::max(pixelWidth, 1.0))));
  if (placement_ == Placement::None) return;
  const plot::ChartMapping window{plot::AxisMapping(window_.minX, window_.maxX, logX_, width_),
                                  plot::AxisMapping(window_.minY, window_.maxY, logY_, height_), height_};
  // The places as the renderers compute them, without their overflow tests: a place that
  // overflows is not finite and is left out of the index.
  const auto place = [&](double x, double y) {
    if (placement_ == Placement::Window) return std::pair{window.mapX(x), window.mapY(y)};
    return std::pair{(x - specified_.lowX) * specified_.scaleX,
                     specified_.height - (y - specified_.baseY) * specified_.scaleY};
  };
  for (std::size_t s = 0; s < series.size(); ++s) {
    const ChartSeries& one = series[s];
    for (std::size_t i = 0; i < one.size(); ++i) {
      const auto [x, y] = place(one.xAt(i), one.y[i]);
      const double px = x / platform::kTwipsPerPixel;
      const double py = y / platform::kTwipsPerPixel;
      if (!(px >= -kEdgeTolerance && px <= pixelWidth + kEdgeTolerance && py >= -kEdgeTolerance &&
            py <= pixelHeight + kEdgeTolerance))
        continue;
      index_->add({px, py, static_cast<int32_t>(s), static_cast<uint32_t>(i)});
    }
  }
}

std::optional<DrawnPoints::Found> DrawnPoints::nearest(const std::vector<ChartSeries>& series, double px,
                                                       double py) const {
  if (!index_) build(series);
  const std::optional<NearestPointIndex::Point> point = index_->nearest(px, py);
  if (!point) return std::nullopt;
  return Found{point->series, point->index};
}

}  // namespace tessil::control
