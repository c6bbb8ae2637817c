// What a plot surface holds besides its pixels: the segments drawn since the last clear.
#pragma once

#include "platform/elements/drawn_segments.h"
#include "platform/runtime/color.h"

namespace tessil::platform {

/// The persistent image described as drawing rather than pixels, so a painter can render it
/// at any resolution: the background and, in drawing order, every segment that reached
/// the image since the last clear.
struct DisplayList {
  Rgb background{255, 255, 255};
  DrawnSegments segments;
};

}  // namespace tessil::platform
