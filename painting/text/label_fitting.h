// Where a label's text is painted: whole, near its label, inside the room the label has.
#pragma once

#include "painting/text/pixel_rect.h"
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

/// A line of text's extent at its font's own size, from its origin (on the baseline):
/// `inkLeft` to `inkRight` across (the ink and the advance together), `ascent` above the
/// baseline and `descent` below.
struct TextExtent {
  double inkLeft = 0;
  double inkRight = 0;
  double ascent = 0;
  double descent = 0;
  double width() const noexcept { return inkRight - inkLeft; }
  double height() const noexcept { return ascent + descent; }
};

/// Where to paint a text: its font scaled by `scale` (1 for its own size, less when it had to
/// shrink to fit), its origin at (`originX`, `baseline`). Not `shown` when the room is empty.
struct FittedText {
  bool shown = false;
  double scale = 1;
  double originX = 0;
  double baseline = 0;
};

/// The text keeps its place in the label (its line's top at the label's top, across it by
/// `alignment`) when that lies in `room`; otherwise it moves only as far as it must to lie in
/// it, and where the room is too small for it, it is drawn in the largest smaller size
/// that fits. It is never cut, so it never reads as another text.
FittedText fitLabelText(const PixelRect& label, platform::Alignment alignment, const TextExtent& text,
                        const Room& room);

}  // namespace tessil::host
