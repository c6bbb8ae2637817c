// Placing a point for the view shown, and writing it out.
#include "control/hover_readout.h"

#include <algorithm>
#include <cstdio>

#include "platform/runtime/utf16.h"
#include "plot/chart_mapping.h"
#include "plot/time_ticks.h"

namespace tessil::control {

namespace {

std::u16string numberText(double value, char16_t separator) {
  char text[32];
  std::snprintf(text, sizeof text, "%.7g", value);
  std::u16string shown = platform::fromUtf8(text);
  std::replace(shown.begin(), shown.end(), u'.', separator);
  return shown;
}

}  // namespace

SurfacePlace placeOnSurface(const ChartView& view, const GestureSurface& surface, double x, double y) {
  // The mapping is built anew from `view` on each call, so a place holds only for the view it was
  // asked with. The log flags and pixel sizes come from the surface.
  const plot::ChartMapping mapping{plot::AxisMapping(view.minX, view.maxX, surface.logX, surface.pixelWidth),
                                   plot::AxisMapping(view.minY, view.maxY, surface.logY, surface.pixelHeight),
                                   surface.pixelHeight};
  return {mapping.mapX(x), mapping.mapY(y)};
}

std::u16string readoutText(const HoverPoint& point, const ChartSettings& settings, char16_t decimalSeparator) {
  // The zone matters only on a time axis; numberText ignores it.
  const platform::TimeZone& zone =
      settings.timeZone == TimeZoneChoice::Local ? platform::hostTimeZone() : platform::utcTimeZone();
  const std::u16string x = settings.xKind == AxisKind::Time ? plot::instantText(point.x, zone, decimalSeparator)
                                                            : numberText(point.x, decimalSeparator);
  std::u16string text = point.seriesName.empty() ? u"" : point.seriesName + u"  ";
  return text + u"x = " + x + u"  y = " + numberText(point.y, decimalSeparator);
}

}  // namespace tessil::control
