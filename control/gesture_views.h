// The views a toolkit's gestures lead to: wheel notches, keys, a rubber band, and the view a
// gesture starts from. Shared by every toolkit, which maps its own events onto these.
#pragma once

#include <optional>

#include "control/chart_settings.h"
#include "control/view_gestures.h"

namespace tessil::control {

class Curvetta;

/// How far one wheel notch zooms, and one press of + or -.
inline constexpr double kWheelZoomStep = 1.25;
inline constexpr double kKeyZoomStep = 1.5;
/// How far one press of an arrow key pans: this share of the surface's side.
inline constexpr double kKeyPanShare = 0.1;
/// A rubber band narrower or lower than this many pixels is a click, not a band.
inline constexpr double kSmallestBand = 3;

/// The keys that move the view.
enum class ViewKey { ZoomIn, ZoomOut, Left, Right, Up, Down };

/// The wheel alone zooms x, with Shift y, with Ctrl (or both modifiers) both.
ZoomAxes wheelAxes(bool shift, bool ctrl) noexcept;

/// `notches` of the wheel (positive away from the user: closer) around the surface pixel
/// (aroundX, aroundY), counted from the surface's top-left corner.
ChartView wheelView(const ChartView& view, double notches, double aroundX, double aroundY,
                    const GestureSurface& surface, ZoomAxes axes);

/// One press of `key`: + and - zoom both axes around the surface's centre, the arrows show
/// what lies that way (Left shows smaller x, Up larger y).
ChartView keyView(const ChartView& view, ViewKey key, const GestureSurface& surface);

/// The view of the rectangle between two surface pixels, in either order; none for a band
/// under kSmallestBand pixels either way. Pixels outside the surface are held to its edges.
std::optional<ChartView> bandView(const ChartView& view, double x1, double y1, double x2, double y2,
                                  const GestureSurface& surface);

/// The value at `share` (0 at low, 1 at high) along the axis low..high, and the share of
/// `value`: in decades on a log axis.
double axisValueAt(double low, double high, double share, bool logarithmic) noexcept;
double axisShareOf(double low, double high, double value, bool logarithmic) noexcept;

/// The window of the data `chart` shows, as a gesture starts from it: the view set or
/// planned, or, for a chart drawn as the drawing members specify, the window they mapped.
ChartView gestureStartView(const Curvetta& chart) noexcept;

/// The surface a gesture acts on in `chart`: its plot surface's size in pixels and scales.
GestureSurface gestureSurface(const Curvetta& chart) noexcept;

}  // namespace tessil::control
