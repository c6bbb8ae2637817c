// The whole control painted as a user sees it: frame, plot surface, title and tick labels.
#pragma once

#include "control/curvetta_control.h"
#include "host/painting/text_painter.h"
#include "platform/elements/bitmap.h"

namespace tessil::host {

/// Paints controls into images at 15 twips per pixel. Holds the loaded fonts, so one
/// painter serves any number of paints.
class ControlPainter {
 public:
  /// An image of the control's size with the whole control in it. Error 7 for a control
  /// too large to hold as an image.
  platform::Bitmap paint(const control::Curvetta& control);

  /// Paints the control with its top-left corner at the target's, as far as the target
  /// reaches: the control surface's background, the frame with its etched border, the tick
  /// labels and title in their rectangles (text in each label's own colour and font size,
  /// clipped to the label and the frame), and the plot surface's persistent image on top,
  /// as a picture box lies over the labels of its container.
  void paintInto(platform::Bitmap& target, const control::Curvetta& control);

  /// The painter's text engine, for hosts that draw text of their own (a dialog).
  TextPainter& text() noexcept { return text_; }

 private:
  TextPainter text_;
};

}  // namespace tessil::host
