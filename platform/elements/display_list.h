// What a plot surface holds besides its pixels: the segments drawn since the last clear.
#pragma once

#include <vector>

#include "platform/runtime/color.h"

namespace tessil::platform {

/// A segment as the surface was asked to draw it: its ends in the surface's scale units
/// (twips, origin top left, y downward) and the colour it was drawn in.
struct DrawnSegment {
  float x1;
  float y1;
  float x2;
  float y2;
  Rgb color;
};

/// The persistent image described as drawing rather than pixels, so a painter can render it
/// at any resolution: the background and, in drawing order, every segment that reached
/// the image since the last clear.
struct DisplayList {
  Rgb background{255, 255, 255};
  std::vector<DrawnSegment> segments;
};

}  // namespace tessil::platform
