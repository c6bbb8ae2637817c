// Where labels' texts are painted: one size for all the labels of an axis, each in its room.
#pragma once

#include <span>
#include <vector>

#include "painting/text/pixel_rect.h"
#include "painting/text/text_extent.h"
#include "platform/elements/label.h"

namespace tessil::host {

/// A rectangle in pixels with fractional edges.
struct Room {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
  double width() const noexcept { return right - left; }
  double height() const noexcept { return bottom - top; }
};

/// Where to paint a text: its font scaled by `scale` (1 for its own size, less when it had to
/// shrink to fit), its origin at (`originX`, `baseline`). Not `shown` when the room is empty,
/// the text is empty or its axis hides it.
struct FittedText {
  bool shown = false;
  double scale = 1;
  double originX = 0;
  double baseline = 0;
};

/// The smallest size, in pixels at scale 1, a text shrinks to; below it a text may reach out
/// of its element's box, never over its neighbour or the plot surface.
constexpr double kFloorSize = 6;

/// Where the plot surface lies from a text: above it (the x labels), to its right (the y
/// labels) or below it (the title).
enum class PlotSide { PlotAbove, PlotRight, PlotBelow };

/// Where a text lies in `room` at `scale`: where it lies in its label (its line's top at the
/// label's top, across by `alignment`, or centred on `centre` when given), moved only as far
/// as it must to lie in the room. Where the room is too small for it, it keeps to the room's
/// side towards the plot surface, reaching out on the other, or is centred on the room.
FittedText placeText(const PixelRect& label, platform::Alignment alignment, const TextExtent& text, const Room& room,
                     double scale, PlotSide plotSide, const double* centre = nullptr);

/// The largest scale, at most 1, at which `text` fits `room` (a hair under, so its rounded
/// extent still fits); 0 for an empty room or text.
double fittingScale(const TextExtent& text, double width, double height);

/// A tick label of an axis: its element's place, its alignment, and its text's extent at
/// the axis's set size (empty for no text).
struct AxisLabel {
  PixelRect place;
  platform::Alignment alignment = platform::Alignment::Left;
  TextExtent extent;
};

/// How an axis's labels follow one another: side by side under the plot (`Across`, the x
/// labels), or one above the other beside it (`Down`, the y labels).
enum class AxisRun { Across, Down };

/// The part of the frame an axis's labels share: `low` to `high` along the axis, `crossLow`
/// to `crossHigh` across it (for Across, the plot surface's bottom edge is `crossLow`; for
/// Down, its left edge is `crossHigh`).
struct AxisRoom {
  double low = 0, high = 0;
  double crossLow = 0, crossHigh = 0;
};

/// The labels of one axis, any number of them, fitted by one rule. Each label has the room
/// up to halfway to each shown neighbour's centre, the axis's ends at its ends; labels side
/// by side keep a quarter of an em of that room on each side they have a neighbour, so two
/// texts keep half an em apart. All take one size: the largest, at most `setSize`, at which
/// each fits its room, but not under kFloorSize. Where even that size cannot keep them
/// apart, every other label is hidden (the first and, with an odd count, the last stay) and
/// the rest are fitted again, until they keep apart or one is left. A label still too large
/// at the floor reaches out of its room across the axis, away from the plot surface.
std::vector<FittedText> fitAxisLabels(std::span<const AxisLabel> labels, AxisRun run, const AxisRoom& room,
                                      double setSize);

}  // namespace tessil::host
