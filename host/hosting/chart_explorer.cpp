// The view members called by name for a view's gestures.
#include "host/hosting/chart_explorer.h"

#include <array>
#include <span>

namespace tessil::host {

void MemberExplorer::showView(const control::ChartView& view) {
  using platform::Variant;
  // Bounds go by position, both of x before both of y: x 0 to 10 and y -1 to 1 are passed as 0,
  // 10, -1, 1.
  const std::array arguments{Variant::real(view.minX), Variant::real(view.maxX), Variant::real(view.minY),
                             Variant::real(view.maxY)};
  call_("setView", arguments);
}

void MemberExplorer::showDataExtents() { call_("autoView", {}); }

std::optional<ChartExplorer::Point> MemberExplorer::nearestPoint(double px, double py) {
  const std::array arguments{platform::Variant::real(px), platform::Variant::real(py)};
  const platform::Variant found = call_("getNearestPoint", arguments);
  // Empty stands for no point found and holds no array, so it is tested before the conversion.
  if (found.isEmpty()) return std::nullopt;
  const std::span<const double> values = platform::toDoubleArray(found)->elements();
  // Series and index arrive as doubles, which hold every 32-bit integer exactly.
  return Point{values[0], values[1], static_cast<int32_t>(values[2]), static_cast<uint32_t>(values[3])};
}

}  // namespace tessil::host
