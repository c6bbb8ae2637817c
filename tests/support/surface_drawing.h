// Drawing on a control's plot surface the way the renderers do, for tests of the hosts.
#pragma once

#include <utility>
#include <vector>

#include "control/curvetta_control.h"

namespace tessil::testing {

/// The control's plot surface for writing. The control owns a non-const surface and shows
/// it read-only; the host tests stand in for a renderer here, so that they do not depend on
/// any one drawing member.
inline platform::PictureBox& surfaceOf(control::Curvetta& control) {
  return const_cast<platform::PictureBox&>(control.grafico());
}

/// Clears the surface, then draws the polyline through `points` (in twips) one segment at a
/// time with a refresh after each, in `color`.
inline void drawPolyline(control::Curvetta& control, const std::vector<std::pair<float, float>>& points,
                         platform::OleColor color = platform::kSystemWindowText) {
  auto& surface = surfaceOf(control);
  surface.cls();
  surface.setAutoRedraw(true);
  surface.setForeColor(color);
  for (std::size_t i = 1; i < points.size(); ++i) {
    surface.line(points[i - 1].first, points[i - 1].second, points[i].first, points[i].second);
    surface.refresh();
  }
}

/// A zigzag across the whole surface, `count` points from left to right.
inline std::vector<std::pair<float, float>> zigzag(const control::Curvetta& control, int count) {
  const float width = control.grafico().scaleWidth(), height = control.grafico().scaleHeight();
  std::vector<std::pair<float, float>> points;
  for (int i = 0; i < count; ++i)
    points.emplace_back(width * static_cast<float>(i) / static_cast<float>(count - 1),
                        i % 2 == 0 ? height * 0.2f : height * 0.8f);
  return points;
}

}  // namespace tessil::testing
