// Zoom and pan in the axes' own terms: linear, or in decades on a log axis.
#include "control/view_gestures.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessil::control {

namespace {

double toAxis(double value, bool logarithmic) { return logarithmic ? std::log10(value) : value; }
double fromAxis(double value, bool logarithmic) { return logarithmic ? std::pow(10.0, value) : value; }

// The smallest span of low..high's magnitude whose `pixels` columns each hold doubles of
// their own: four steps of a double there per column.
double smallestSpan(double low, double high, double pixels) {
  const double magnitude = std::max(std::fabs(low), std::fabs(high));
  const double step = std::max(magnitude * std::numeric_limits<double>::epsilon(), std::numeric_limits<double>::min());
  return step * 4 * std::max(pixels, 1.0);
}

struct Span {
  double low, high;
};

// One axis zoomed around `at` (0 at the low end, 1 at the high end), in the axis's terms.
Span zoomAxis(double low, double high, double factor, double at, double pixels, bool logarithmic) {
  const double a = toAxis(low, logarithmic);
  const double b = toAxis(high, logarithmic);
  const double centre = a + (b - a) * at;
  double width = (b - a) / factor;
  const double smallest = smallestSpan(a, b, pixels);
  // Closer only down to the smallest span; a view already below it is not widened.
  if (factor > 1 && !(width >= smallest)) width = std::min(b - a, smallest);
  const double newLow = centre - width * at;
  const double newHigh = newLow + width;
  const Span zoomed{fromAxis(newLow, logarithmic), fromAxis(newHigh, logarithmic)};
  if (!std::isfinite(zoomed.low) || !std::isfinite(zoomed.high) || !(zoomed.low < zoomed.high) ||
      (logarithmic && !(zoomed.low > 0)))
    return {low, high};
  return zoomed;
}

Span panAxis(double low, double high, double pixelsMoved, double pixels, bool logarithmic) {
  const double a = toAxis(low, logarithmic);
  const double b = toAxis(high, logarithmic);
  const double shift = (b - a) * pixelsMoved / pixels;
  const Span moved{fromAxis(a + shift, logarithmic), fromAxis(b + shift, logarithmic)};
  if (!std::isfinite(moved.low) || !std::isfinite(moved.high) || !(moved.low < moved.high) ||
      (logarithmic && !(moved.low > 0)))
    return {low, high};
  return moved;
}

}  // namespace

ChartView zoomView(const ChartView& view, double factor, double aroundX, double aroundY, const GestureSurface& surface,
                   ZoomAxes axes) {
  if (!std::isfinite(factor) || !(factor > 0) || !(surface.pixelWidth > 0) || !(surface.pixelHeight > 0)) return view;
  ChartView zoomed = view;
  if (axes != ZoomAxes::Y) {
    const double at = std::clamp(aroundX / surface.pixelWidth, 0.0, 1.0);
    const Span x = zoomAxis(view.minX, view.maxX, factor, at, surface.pixelWidth, surface.logX);
    zoomed.minX = x.low;
    zoomed.maxX = x.high;
  }
  if (axes != ZoomAxes::X) {
    // Pixels count down from the top; the y axis counts up from the bottom.
    const double at = std::clamp(1 - aroundY / surface.pixelHeight, 0.0, 1.0);
    const Span y = zoomAxis(view.minY, view.maxY, factor, at, surface.pixelHeight, surface.logY);
    zoomed.minY = y.low;
    zoomed.maxY = y.high;
  }
  return zoomed;
}

ChartView panView(const ChartView& view, double dx, double dy, const GestureSurface& surface) {
  if (!std::isfinite(dx) || !std::isfinite(dy) || !(surface.pixelWidth > 0) || !(surface.pixelHeight > 0)) return view;
  const Span x = panAxis(view.minX, view.maxX, -dx, surface.pixelWidth, surface.logX);
  const Span y = panAxis(view.minY, view.maxY, dy, surface.pixelHeight, surface.logY);
  return {x.low, x.high, y.low, y.high};
}

}  // namespace tessil::control
