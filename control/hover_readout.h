// The point under the cursor: where the view shows it, and the line that reads it out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "control/chart_settings.h"
#include "control/view_gestures.h"

namespace tessil::control {

/// A point of the chart as the cursor finds it.
struct HoverPoint {
  double x, y;
  /// Its place on the surface, in pixels from the top-left corner.
  double px, py;
  /// Its series (from 0) and that series' name.
  int32_t series;
  std::u16string seriesName;
};

/// Where `view` places the point (x, y) on `surface`, in pixels from its top-left corner.
struct SurfacePlace {
  double px, py;
};
SurfacePlace placeOnSurface(const ChartView& view, const GestureSurface& surface, double x, double y);

/// "NAME  x = X  y = Y" (no name where the series has none): numbers to seven significant
/// digits with `decimalSeparator`, x as an instant in full on a time axis in its zone.
std::u16string readoutText(const HoverPoint& point, const ChartSettings& settings, char16_t decimalSeparator);

}  // namespace tessil::control
