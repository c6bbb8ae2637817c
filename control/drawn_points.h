// The kept points as the last drawing placed them on the surface, and the one nearest a pixel.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "control/chart_series.h"
#include "control/chart_settings.h"
#include "control/nearest_point_index.h"
#include "plot/renderer_mapping.h"

namespace tessil::control {

/// Where the last drawing put the chart's kept points: through the specified renderers'
/// mapping, or through a window of the data. The index of their pixel places is built on the
/// first question after a drawing and kept until the next drawing, so a hover asks a few
/// pixel columns, never every point.
class DrawnPoints {
 public:
  /// The point of a series nearest to a pixel.
  struct Found {
    int32_t series;
    uint32_t index;
  };

  /// Nothing is placed: a drawing starts, or the chart was cleared.
  void forget() noexcept;
  /// The points were drawn by a specified renderer with `mapping` on a surface `width` x
  /// `height` twips.
  void placedBy(const plot::RendererMapping& mapping, double width, double height) noexcept;
  /// The points were drawn through `window` on a surface `width` x `height` twips.
  void placedIn(const ChartView& window, bool logX, bool logY, double width, double height) noexcept;

  /// The point of `series` drawn nearest to the surface pixel (px, py), counted from the
  /// surface's top-left corner, of the points drawn inside the surface; none when no point
  /// lies there. `series` must be what the last drawing drew.
  std::optional<Found> nearest(const std::vector<ChartSeries>& series, double px, double py) const;

 private:
  enum class Placement { None, Specified, Window };
  void build(const std::vector<ChartSeries>& series) const;

  Placement placement_ = Placement::None;
  plot::RendererMapping specified_;
  ChartView window_{};
  bool logX_ = false;
  bool logY_ = false;
  double width_ = 0;
  double height_ = 0;
  mutable std::optional<NearestPointIndex> index_;
};

}  // namespace tessil::control
