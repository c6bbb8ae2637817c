// Planning a chart: extents, window, ticks and segments.
#include "control/chart_plan.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "control/tick_labels.h"
#include "platform/runtime/exact_number_text.h"
#include "platform/runtime/number_format.h"
#include "platform/elements/label_array.h"
#include "platform/runtime/checked_arithmetic.h"
#include "platform/runtime/runtime_error.h"
#include "plot/chart_mapping.h"
#include "plot/log_ticks.h"
#include "plot/round_ticks.h"
#include "plot/time_ticks.h"

namespace tessil::control {

namespace {

using platform::ErrorNumber;

// Room between round ticks: about six characters of the axes' font across, two lines up.
constexpr double kXTickSpacing = 900;
constexpr double kYTickSpacing = 450;
// Tick marks reach 4 pixels into the surface, minor ones 2.
constexpr double kTickMark = 60;
constexpr double kMinorTickMark = 30;

void refuseForLog(double value, const char* axis) {
  platform::raiseErrorAbout(
      ErrorNumber::InvalidProcedureCall,
      std::string("a logarithmic ") + axis + " axis takes values above 0, not " + platform::exactNumberText(value));
}

// Places on the surface within this bound are cut to it without any step of the cut leaving
// the doubles' finite range.
constexpr double kSafePlace = 1e300;

bool safePlace(double place) { return std::fabs(place) < kSafePlace; }

// A range of one value widened around it, by a tenth of it (by 1 around 0); on a log axis
// a decade each way.
void widenSingle(double& low, double& high, bool logarithmic) {
  if (low != high) return;
  if (logarithmic) {
    low /= 10;
    high *= 10;
  } else {
    const double widening = low == 0 ? 1 : std::abs(low) / 10;
    low -= widening;
    high += widening;
  }
}

// The labels of an axis with round ticks, and the window they cover where the window is the data's.
struct RoundAxis {
  AxisLabels labels;
  double low, high;
};

RoundAxis roundAxis(double low, double high, bool logarithmic, bool time, const platform::TimeZone& zone, double length,
                    double spacing, plot::TickFit fit, char16_t separator) {
  const int capacity = plot::tickCapacity(length, spacing);
  plot::AxisTicks ticks;
  std::vector<double> minor;
  if (time) {
    ticks = plot::timeTicks(low, high, capacity, zone, separator);
  } else if (logarithmic) {
    plot::LogTicks log = plot::logTicks(low, high, capacity, fit, separator);
    ticks = std::move(log.major);
    minor = std::move(log.minor);
  } else {
    ticks = plot::roundTicks(low, high, capacity, fit, separator);
  }
  RoundAxis axis{{}, ticks.low, ticks.high};
  if (axis.low == axis.high) widenSingle(axis.low, axis.high, logarithmic);
  const plot::AxisMapping mapping(axis.low, axis.high, logarithmic, 1);
  axis.labels.texts = std::move(ticks.labels);
  for (const double value : ticks.values) axis.labels.places.push_back(mapping.place(value));
  for (const double value : minor) axis.labels.minorPlaces.push_back(mapping.place(value));
  // The shared factor follows the last label, the date of times comes before the first.
  if (!ticks.sharedText.empty() && !axis.labels.texts.empty()) {
    if (time) {
      axis.labels.texts.front() = ticks.sharedText + u" " + axis.labels.texts.front();
    } else {
      axis.labels.texts.back() += u" " + ticks.sharedText;
    }
  }
  return axis;
}

// The five specified labels for low..high, as writeTickLabels writes them; on a log axis
// the quarter points are those of the logarithms.
AxisLabels fixedAxis(double low, double high, bool logarithmic, char16_t separator) {
  platform::LabelArray scratch("scratch", 5);
  if (logarithmic) {
    const double step = (std::log10(high) - std::log10(low)) / 4;
    for (int16_t i = 0; i < 5; ++i)
      scratch.item(i).setCaption(
          platform::formatTickNumber(platform::fp::checked(std::pow(10.0, std::log10(low) + i * step)), separator));
  } else {
    writeTickLabels(scratch, low, high, separator);
  }
  AxisLabels labels;
  for (int16_t i = 0; i < 5; ++i) labels.texts.push_back(scratch.item(i).caption());
  return labels;
}

PlannedLine toSurface(double x1, double y1, double x2, double y2) {
  return {platform::toSingle(x1), platform::toSingle(y1), platform::toSingle(x2), platform::toSingle(y2)};
}

}  // namespace

ChartPlan planChart(const ChartSettings& settings, const SeriesExtents& data, double width, double height,
                    char16_t decimalSeparator) {
  const bool logX = settings.xScale == AxisScale::Logarithmic;
  const bool logY = settings.yScale == AxisScale::Logarithmic;
  const bool timeX = settings.xKind == AxisKind::Time;
  const bool round = settings.tickStyle == TickStyle::Round;
  const platform::TimeZone& zone =
      settings.timeZone == TimeZoneChoice::Local ? platform::hostTimeZone() : platform::utcTimeZone();

  if (logX && data.minX <= 0) refuseForLog(data.minX, "x");
  if (logY && data.minY <= 0) refuseForLog(data.minY, "y");
  if (timeX) {
    plot::checkInstant(data.minX);
    plot::checkInstant(data.maxX);
  }

  ChartPlan plan;
  plan.minX = data.minX;
  plan.maxX = data.maxX;
  plan.minY = data.minY;
  // The specified headroom is added where the labels are the specified ones; on a log axis
  // a sum means nothing, and round ticks pad the range to the ticks instead.
  const bool headroom = !round && !logY;
  plan.maxY = headroom ? platform::fp::add(data.maxY, settings.yHeadroom) : data.maxY;

  ChartView window{data.minX, data.maxX, data.minY, plan.maxY};
  if (settings.view) {
    window = *settings.view;
    if (logX && window.minX <= 0) refuseForLog(window.minX, "x");
    if (logY && window.minY <= 0) refuseForLog(window.minY, "y");
  }
  widenSingle(window.minX, window.maxX, logX);
  widenSingle(window.minY, window.maxY, logY);

  if (round || timeX) {
    const RoundAxis x = roundAxis(window.minX, window.maxX, logX, timeX, zone, width, kXTickSpacing,
                                  plot::TickFit::Inside, decimalSeparator);
    plan.x = x.labels;
  } else {
    plan.x = fixedAxis(window.minX, window.maxX, logX, decimalSeparator);
  }
  if (round) {
    // A window of the data's own grows to the ticks; one the host set stays as it is.
    const RoundAxis y = roundAxis(window.minY, window.maxY, logY, false, zone, height, kYTickSpacing,
                                  settings.view ? plot::TickFit::Inside : plot::TickFit::Cover, decimalSeparator);
    plan.y = y.labels;
    window.minY = y.low;
    window.maxY = y.high;
  } else {
    plan.y = fixedAxis(window.minY, window.maxY, logY, decimalSeparator);
  }
  plan.view = window;

  if (!(width > 0) || !(height > 0)) platform::raiseError(ErrorNumber::DivisionByZero);
  plan.width = width;
  plan.height = height;
  plan.mapping = plot::ChartMapping{plot::AxisMapping(window.minX, window.maxX, logX, width),
                                    plot::AxisMapping(window.minY, window.maxY, logY, height), height};

  for (const double place : plan.x.places) {
    const double x = place * width;
    if (settings.showGrid) plan.grid.push_back(toSurface(x, 0, x, height));
    plan.marks.push_back(toSurface(x, height, x, height - kTickMark));
  }
  for (const double place : plan.y.places) {
    const double y = height - place * height;
    if (settings.showGrid) plan.grid.push_back(toSurface(0, y, width, y));
    plan.marks.push_back(toSurface(0, y, kTickMark, y));
  }
  for (const double place : plan.x.minorPlaces)
    plan.marks.push_back(toSurface(place * width, height, place * width, height - kMinorTickMark));
  for (const double place : plan.y.minorPlaces)
    plan.marks.push_back(toSurface(0, height - place * height, kMinorTickMark, height - place * height));

  return plan;
}

void checkSegments(const ChartPlan& plan, const ChartSeries& series) {
  // The mapping is monotonic on each axis, so the places of the extents bound every point's.
  const SeriesExtents& e = *series.extents;
  const plot::ChartMapping& m = plan.mapping;
  if (safePlace(m.mapX(e.minX)) && safePlace(m.mapX(e.maxX)) && safePlace(m.mapY(e.minY)) && safePlace(m.mapY(e.maxY)))
    return;
  // Far off: the segments are worked out once without drawing, to raise as drawing would.
  forEachSegment(plan, series, [](float, float, float, float) {});
}

}  // namespace tessil::control
