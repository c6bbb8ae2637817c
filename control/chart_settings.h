// The chart's settings beyond the specified members: tick style, grid, headroom, scales, the
// time axis, gaps, the view, the axis titles and the legend.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "plot/renderer_mapping.h"

namespace tessil::control {

/// 0: the five labels at the quarter points, "###.###". 1: round ticks with marks.
enum class TickStyle : int16_t { Fixed = 0, Round = 1 };
/// 0: linear. 1: logarithmic, base 10.
enum class AxisScale : int16_t { Linear = 0, Logarithmic = 1 };
/// 0: numbers. 1: instants, seconds since 1970-01-01 UTC.
enum class AxisKind : int16_t { Number = 0, Time = 1 };
/// The zone a time axis reads its instants in.
enum class TimeZoneChoice { Utc, Local };

/// A window of the data the chart maps to its surface.
struct ChartView {
  double minX;
  double maxX;
  double minY;
  double maxY;
  friend bool operator==(const ChartView&, const ChartView&) = default;
};

/// Everything a chart is drawn with besides its series. Default-constructed it is the
/// specified chart: with these values the drawing members draw exactly as specified.
struct ChartSettings {
  TickStyle tickStyle = TickStyle::Fixed;
  bool showGrid = false;
  double yHeadroom = plot::kYHeadroom;
  AxisScale xScale = AxisScale::Linear;
  AxisScale yScale = AxisScale::Linear;
  AxisKind xKind = AxisKind::Number;
  TimeZoneChoice timeZone = TimeZoneChoice::Utc;
  bool gaps = false;
  bool showLegend = false;
  std::u16string xAxisTitle;
  std::u16string yAxisTitle;
  std::optional<ChartView> view;
  friend bool operator==(const ChartSettings&, const ChartSettings&) = default;

  /// True while the settings draw the specified chart. The titles and the legend do not
  /// change the plot surface's drawing, so they are not asked about here.
  bool drawsAsSpecified() const noexcept {
    return tickStyle == TickStyle::Fixed && !showGrid && yHeadroom == plot::kYHeadroom && xScale == AxisScale::Linear &&
           yScale == AxisScale::Linear && xKind == AxisKind::Number && !gaps && !view;
  }
};

}  // namespace tessil::control
