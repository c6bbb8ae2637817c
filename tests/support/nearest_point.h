// The control's getNearestPoint as the window's explorer reports it, for the tests' and the
// benchmarks' explorers that call the view members on the control itself.
#pragma once

#include <optional>
#include <span>

#include "control/curvetta_control.h"
#include "host/hosting/chart_explorer.h"

namespace tessil::testing {

/// The kept point nearest the surface pixel (px, py), read from the array of four values
/// the member returns; none where it returns Empty (nothing drawn).
inline std::optional<host::ChartExplorer::Point> nearestPointOf(control::Curvetta& chart, double px, double py) {
  const platform::Variant found = chart.getNearestPoint(px, py);
  if (found.isEmpty()) return std::nullopt;
  const std::span<const double> v = platform::toDoubleArray(found)->elements();
  return host::ChartExplorer::Point{v[0], v[1], static_cast<int32_t>(v[2]), static_cast<uint32_t>(v[3])};
}

}  // namespace tessil::testing
