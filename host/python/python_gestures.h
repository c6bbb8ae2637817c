// The widget gestures of a Python chart, as the window has them: each changes the chart's
// view from the view a gesture starts from, in the control's own pixels.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "control/hover_readout.h"
#include "control/view_gestures.h"
#include "tessil/chart.h"

namespace tessil::python {

/// The gestures on one chart, which must outlive it. Each gesture goes through the chart's
/// setView (or autoView), so whatever shows the chart hears of it as of any other call; a
/// chart without points, or without a view of some width and height, ignores them.
class ChartGestures {
 public:
  explicit ChartGestures(Chart& chart) : chart_(chart) {}

  /// The plot surface in the control's pixels.
  PixelRect surface() const;
  /// The view the next gesture starts from: the one shown, for a chart drawn as the drawing
  /// members specify the extents they map.
  View startView() const;
  /// `notches` of the wheel (positive away from the user: closer) at the control pixel
  /// (x, y): x alone, with `shift` y alone, with `ctrl` both.
  void wheel(double notches, double x, double y, bool shift, bool ctrl);
  /// One press of a key: "+", "-", "left", "right", "up" or "down"; false for another.
  bool key(std::string_view name);
  /// The rectangle between two control pixels as the view; false (and nothing changed) for
  /// one too small to be a rectangle.
  bool band(double x1, double y1, double x2, double y2);
  /// `start` (the view a drag began on) with the data dragged by (dx, dy) pixels.
  void panFrom(const View& start, double dx, double dy);
  /// The view zoomed by `factor` (above 1 closer) around the control pixel (x, y): the data
  /// under it stays there.
  void zoom(double factor, double x, double y, control::ZoomAxes axes);

  /// The point nearest the control pixel (x, y), as the hover reads it out.
  struct Hover {
    double x, y;
    /// Its place in the control's pixels.
    double px, py;
    std::string series;
    /// "NAME  x = X  y = Y", as the window writes it.
    std::string readout;
  };
  /// None for a chart without points.
  std::optional<Hover> nearest(double x, double y);
  /// The chart has changed: the points the hover found its answers among are placed again
  /// when next asked.
  void forget() { points_.reset(); }

 private:
  bool explorable() const;
  void show(const View& view);
  Chart& chart_;
  // The chart's points placed for the view shown, indexed by pixel column.
  std::optional<control::HoverPoints> points_;
};

}  // namespace tessil::python
