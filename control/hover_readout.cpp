// Placing the kept points for the view shown, and writing out the one found.
#include "control/hover_readout.h"

#include <algorithm>
#include <cstdio>

#include "control/curvetta_control.h"
#include "control/gesture_views.h"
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

HoverPoints::HoverPoints(const std::vector<ChartSeries>& series, const ChartView& view, const GestureSurface& surface)
    : series_(&series), index_(static_cast<int32_t>(surface.pixelWidth)) {
  const plot::ChartMapping mapping{plot::AxisMapping(view.minX, view.maxX, surface.logX, surface.pixelWidth),
                                   plot::AxisMapping(view.minY, view.maxY, surface.logY, surface.pixelHeight),
                                   surface.pixelHeight};
  for (std::size_t s = 0; s < series.size(); ++s)
    for (std::size_t i = 0; i < series[s].size(); ++i)
      // Gaps (NaN) map to NaN and are left out of the index.
      index_.add({mapping.mapX(series[s].xAt(i)), mapping.mapY(series[s].y[i]), static_cast<int32_t>(s),
                  static_cast<uint32_t>(i)});
}

HoverPoints::HoverPoints(const Curvetta& chart)
    : HoverPoints(chart.series(), gestureStartView(chart), gestureSurface(chart)) {}

std::optional<HoverPoint> HoverPoints::nearest(double px, double py) const {
  const auto found = index_.nearest(px, py);
  if (!found) return std::nullopt;
  // Series redrawn since the index was built may hold fewer points: those are not found.
  const auto series = static_cast<std::size_t>(found->series);
  if (series >= series_->size() || found->index >= (*series_)[series].size()) return std::nullopt;
  const ChartSeries& s = (*series_)[series];
  return HoverPoint{s.xAt(found->index), s.y[found->index], found->px, found->py, found->series, s.name};
}

std::u16string readoutText(const HoverPoint& point, const ChartSettings& settings, char16_t decimalSeparator) {
  const platform::TimeZone& zone =
      settings.timeZone == TimeZoneChoice::Local ? platform::hostTimeZone() : platform::utcTimeZone();
  const std::u16string x = settings.xKind == AxisKind::Time ? plot::instantText(point.x, zone, decimalSeparator)
                                                            : numberText(point.x, decimalSeparator);
  std::u16string text = point.seriesName.empty() ? u"" : point.seriesName + u"  ";
  return text + u"x = " + x + u"  y = " + numberText(point.y, decimalSeparator);
}

}  // namespace tessil::control
