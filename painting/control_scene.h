// The whole control as a list of things to paint, laid out once for every format and scale.
#pragma once

#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "painting/control_elements.h"
#include "painting/polyline_simplification.h"
#include "painting/text/chart_fonts.h"
#include "painting/text/pixel_rect.h"
#include "painting/text/shaped_text.h"
#include "platform/elements/display_list.h"
#include "platform/elements/element.h"
#include "platform/elements/segment_clipping.h"
#include "plot/chart_mapping.h"

namespace tessil::host {

/// A filled rectangle.
struct SceneFill {
  PixelRect rect;
  platform::Rgb color;
};

/// A line of text: its glyphs as shaped, its size in pixels, its colour and its origin.
struct SceneText {
  ShapedText shaped;
  double size = 0;
  platform::Rgb color{};
  double originX = 0;
  double baseline = 0;
  bool bold = false;
  bool italic = false;
  /// Turned a quarter anticlockwise, reading upwards: the pen starts at (originX, baseline)
  /// and runs up, the glyphs' tops to the left (a y axis's title).
  bool upward = false;
};

/// The plot surface: its place, the part of it that shows, and what it holds.
struct ScenePlot {
  PixelRect place;
  PixelRect clip;
  platform::Rgb background{};
  platform::DrawnSegments::View segments;
  /// Drawn through a view (ControlElements::viewed): a dense band is told by the points the
  /// trace keeps, not by the segments.
  bool viewed = false;
};

/// Everything painted, back to front: the fills, then the texts, then the plot surface over
/// them, as a picture box lies over the labels of its container. Lengths are pixels at
/// scale 1 (15 twips each).
struct ControlScene {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<SceneFill> fills;
  std::vector<SceneText> texts;
  ScenePlot plot;
  /// Painted over the curve: the legend.
  std::vector<SceneFill> overlayFills;
  std::vector<SceneText> overlayTexts;
};

/// Walks the plot's curve as paths: `startPath(color)` before each run of segments of one
/// colour, `moveTo(x, y)` where a polyline starts, `lineTo(x, y)` for each segment,
/// `endPath()` after each run. Coordinates are the surface's twips; each segment is first
/// clipped to the surface with a margin for the stroke, so far-off ends never reach a
/// renderer's fixed-point arithmetic. Where `column` (twips) is positive, each polyline
/// first comes down to what shapes it in columns that wide (ColumnReduction); then it is
/// simplified (PolylineSimplifier). The column reduction comes first because it keeps the
/// same points of a curve whether or not it was drawn from records already reduced to the
/// surface's pixel columns, so a raster painted from either is the same picture. Points
/// pass through both as they come: a curve of any length is walked in the room of a run.
template <typename Start, typename MoveTo, typename LineTo, typename End>
void traceCurve(const ScenePlot& plot, double column, Start&& startPath, MoveTo&& moveTo, LineTo&& lineTo,
                End&& endPath) {
  constexpr double kMargin = plot::kPictureClipMargin;
  const double maxX = plot.place.width * platform::kTwipsPerPixel + 2 * kMargin;
  const double maxY = plot.place.height * platform::kTwipsPerPixel + 2 * kMargin;
  const auto segments = plot.segments;
  ColumnReduction columns(column);
  PolylineSimplifier simplifier;
  bool open = false;  // a polyline started
  CurvePoint end{};   // where it has come to
  // The reduction keeps a polyline's first point first: that point is the moveTo.
  bool first = true;
  const auto simplify = [&](const CurvePoint& p) {
    if (first) {
      moveTo(p.x, p.y);
      simplifier.start(p.x, p.y);
      first = false;
      return;
    }
    simplifier.add(p.x, p.y, lineTo);
  };
  const auto addPoint = [&](const CurvePoint& p) {
    if (column > 0) {
      columns.add(p, simplify);
    } else {
      simplify(p);
    }
  };
  const auto endPolyline = [&] {
    if (!open) return;
    if (column > 0) {
      columns.finish(simplify);
      columns = ColumnReduction(column);
    }
    simplifier.finish(lineTo);
    open = false;
    first = true;
  };
  // A run of one colour is open from its first segment until one of another colour comes.
  bool inRun = false;
  platform::Rgb color{};
  segments.forEachChain([&](platform::DrawnSegments::End from, platform::Rgb chainColor,
                            std::span<const platform::DrawnSegments::End> ends) {
    if (!inRun || chainColor != color) {
      if (inRun) {
        endPolyline();
        endPath();
      }
      inRun = true;
      color = chainColor;
      startPath(color);
    }
    for (const platform::DrawnSegments::End& to : ends) {
      double x0 = from.x + kMargin, y0 = from.y + kMargin;
      double x1 = to.x + kMargin, y1 = to.y + kMargin;
      from = to;
      // Nearly every segment lies inside, where clipping changes nothing.
      const bool inside =
          x0 >= 0 && x0 <= maxX && x1 >= 0 && x1 <= maxX && y0 >= 0 && y0 <= maxY && y1 >= 0 && y1 <= maxY;
      if (!inside && !platform::clipSegmentToBox(x0, y0, x1, y1, maxX, maxY)) continue;
      x0 -= kMargin, y0 -= kMargin, x1 -= kMargin, y1 -= kMargin;
      if (!open || x0 != end.x || y0 != end.y) {
        endPolyline();
        open = true;
        addPoint({x0, y0});
      }
      end = {x1, y1};
      addPoint(end);
    }
  });
  if (inRun) {
    endPolyline();
    endPath();
  }
}

/// Lays out `control` as it stands now. The tick labels of each axis are placed by
/// fitAxisLabels at one size, in the room the axis has: inside the frame's border, clear of
/// the plot surface (the x labels below the surface, the y labels beside it above the x
/// labels); the title by breakTitle, above the surface, centred on it. Where no font is
/// installed at all, the picture has no text and the fonts say so once (ChartFonts).
ControlScene layOutControl(const ControlElements& control, ChartFonts& fonts);

}  // namespace tessil::host
