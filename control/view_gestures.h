// Zoom and pan of a chart's view as arithmetic on the view, for every toolkit's gestures.
#pragma once

#include "control/chart_settings.h"

namespace tessil::control {

/// The plot surface a gesture acts on: its size in pixels and its axes' scales.
struct GestureSurface {
  double pixelWidth;
  double pixelHeight;
  bool logX = false;
  bool logY = false;
};

/// Which axes a zoom changes: the wheel alone zooms x, with Shift y, with Ctrl both.
enum class ZoomAxes { X, Y, Both };

/// The view zoomed by `factor` (above 1 closer, below 1 farther) around the surface pixel
/// (aroundX, aroundY), counted from the surface's top-left corner: the data under that pixel
/// stays under it. Closer than double precision can tell the pixel columns apart the view
/// stops at the smallest width that maps distinct columns (and likewise in y); farther, it
/// stops where its width would no longer be finite. A factor that is not finite and above
/// 0 leaves the view as it is.
ChartView zoomView(const ChartView& view, double factor, double aroundX, double aroundY, const GestureSurface& surface,
                   ZoomAxes axes = ZoomAxes::X);

/// The view moved with the data dragged by (dx, dy) pixels: right and down move the data
/// right and down, so the view goes left and up. A move that would leave the finite range
/// leaves the view as it is.
ChartView panView(const ChartView& view, double dx, double dy, const GestureSurface& surface);

}  // namespace tessil::control
