// Wheel, keys and rubber band as views, through zoomView and panView.
#include "control/gesture_views.h"

#include <algorithm>
#include <cmath>

#include "control/curvetta_control.h"

namespace tessil::control {

namespace {

// A logarithmic axis is measured in exponents, so its values must be above 0; log10 gives no
// finite result otherwise.
double toAxis(double value, bool logarithmic) { return logarithmic ? std::log10(value) : value; }
double fromAxis(double value, bool logarithmic) { return logarithmic ? std::pow(10.0, value) : value; }

}  // namespace

// Interpolates on the axis's own scale. From 1 to 100 at share 0.5, a logarithmic axis goes
// halfway between exponents 0 and 2 and gives 10; a linear one gives 50.5. A share outside 0 to 1
// extrapolates.
double axisValueAt(double low, double high, double share, bool logarithmic) noexcept {
  const double a = toAxis(low, logarithmic), b = toAxis(high, logarithmic);
  return fromAxis(a + (b - a) * share, logarithmic);
}

// Inverse of axisValueAt: 10 on a logarithmic axis from 1 to 100 gives (1 - 0) / (2 - 0) = 0.5.
// The ends must differ, as their distance is the divisor.
double axisShareOf(double low, double high, double value, bool logarithmic) noexcept {
  const double a = toAxis(low, logarithmic), b = toAxis(high, logarithmic);
  return (toAxis(value, logarithmic) - a) / (b - a);
}

// Ctrl is tested first, so it wins when both keys are held.
ZoomAxes wheelAxes(bool shift, bool ctrl) noexcept {
  if (ctrl) return ZoomAxes::Both;
  return shift ? ZoomAxes::Y : ZoomAxes::X;
}

ChartView wheelView(const ChartView& view, double notches, double aroundX, double aroundY,
                    const GestureSurface& surface, ZoomAxes axes) {
  // The step is raised to the notch count, so turns multiply: two notches square it, negative ones
  // give the reciprocal and 0 gives a factor of 1.
  return zoomView(view, std::pow(kWheelZoomStep, notches), aroundX, aroundY, surface, axes);
}

ChartView keyView(const ChartView& view, ViewKey key, const GestureSurface& surface) {
  const double stepX = surface.pixelWidth * kKeyPanShare, stepY = surface.pixelHeight * kKeyPanShare;
  const double centreX = surface.pixelWidth / 2, centreY = surface.pixelHeight / 2;
  switch (key) {
    case ViewKey::ZoomIn:
      return zoomView(view, kKeyZoomStep, centreX, centreY, surface, ZoomAxes::Both);
    case ViewKey::ZoomOut:
      // The reciprocal of the ZoomIn factor, so one press of each cancels out up to rounding.
      return zoomView(view, 1 / kKeyZoomStep, centreX, centreY, surface, ZoomAxes::Both);
    // Showing what lies to the left drags the data to the right, and so on.
    case ViewKey::Left:
      return panView(view, stepX, 0, surface);
    case ViewKey::Right:
      return panView(view, -stepX, 0, surface);
    case ViewKey::Up:
      return panView(view, 0, stepY, surface);
    case ViewKey::Down:
      return panView(view, 0, -stepY, surface);
  }
  // Reached only by a key value outside the cases above; the view stays as it was.
  return view;
}

std::optional<ChartView> bandView(const ChartView& view, double x1, double y1, double x2, double y2,
                                  const GestureSurface& surface) {
  // Written as negated comparisons so that a NaN size is refused too. It must precede the
  // clamping, which needs a side not below 0, and the divisions by the sides.
  if (!(surface.pixelWidth > 0) || !(surface.pixelHeight > 0)) return std::nullopt;
  const auto held = [](double value, double side) { return std::clamp(value, 0.0, side); };
  const double left = held(std::min(x1, x2), surface.pixelWidth), right = held(std::max(x1, x2), surface.pixelWidth);
  const double top = held(std::min(y1, y2), surface.pixelHeight), bottom = held(std::max(y1, y2), surface.pixelHeight);
  // Measured after clamping, so only the part of the band inside the surface counts towards the
  // smallest size.
  if (!(right - left >= kSmallestBand) || !(bottom - top >= kSmallestBand)) return std::nullopt;
  // Pixel rows count downwards while y values grow upwards, so the bottom edge gives minY. On a
  // linear y axis from 0 to 10 and 200 pixels high, a band from row 50 to row 150 gives 2.5 to
  // 7.5.
  const ChartView band{axisValueAt(view.minX, view.maxX, left / surface.pixelWidth, surface.logX),
                       axisValueAt(view.minX, view.maxX, right / surface.pixelWidth, surface.logX),
                       axisValueAt(view.minY, view.maxY, 1 - bottom / surface.pixelHeight, surface.logY),
                       axisValueAt(view.minY, view.maxY, 1 - top / surface.pixelHeight, surface.logY)};
  // A band narrower than double precision tells apart keeps the view it was drawn on.
  if (!(band.minX < band.maxX) || !(band.minY < band.maxY)) return std::nullopt;
  return band;
}

// Every drawing records the window it mapped: the specified renderers (nearly: their x
// scale is a little short of the surface's) their extents, headroom included, and
// drawPolynomial its interval.
ChartView gestureStartView(const Curvetta& chart) noexcept {
  // The getters prefer a view that was set over the window last drawn, so successive gestures
  // build on each other once each result is set as the view.
  return {chart.getViewMinX(), chart.getViewMaxX(), chart.getViewMinY(), chart.getViewMaxY()};
}

// The size comes from the image, in pixels, because gesture places are pixels while the element's
// own sizes are twips.
GestureSurface gestureSurface(const Curvetta& chart) noexcept {
  const platform::Bitmap& image = chart.grafico().image();
  const ChartSettings& settings = chart.chartSettings();
  return {static_cast<double>(image.width()), static_cast<double>(image.height()),
          settings.xScale == AxisScale::Logarithmic, settings.yScale == AxisScale::Logarithmic};
}

}  // namespace tessil::control
