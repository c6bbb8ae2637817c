// Pictures of the whole control: what a host asks of the painter, whichever builds them.
#pragma once

#include <cstdint>
#include <vector>

#include "painting/control_elements.h"
#include "platform/export/picture_format.h"

namespace tessil::host {

/// A picture's size in pixels.
struct PictureSize {
  int32_t width = 0;
  int32_t height = 0;
};

/// Paints the whole control as a user sees it, at a scale of 1 to 4 (every length S times
/// its size at 15 twips a pixel). Every failure raises a runtime error: 380 for a scale
/// outside 1 to 4 or a control with no pixels, 7 for a picture too large to be had or a
/// want of memory, 75 or 76 for fonts that cannot be found or read.
class ControlPictures {
 public:
  virtual ~ControlPictures() = default;

  /// The size of the picture of `control` at `scale`.
  virtual PictureSize pictureSize(const ControlElements& control, int scale) = 0;
  /// The picture as the bytes of a file of `format`.
  virtual std::vector<uint8_t> encode(const ControlElements& control, PictureFormat format, int scale) = 0;
  /// Paints into a caller's buffer of 32-bit pixels (cairo's ARGB32: 0xAARRGGBB in native
  /// order, Qt's Format_ARGB32_Premultiplied), `stride` bytes a row (a multiple of 4): the
  /// picture's top-left part as far as the buffer reaches, opaque.
  virtual void paintArgb(const ControlElements& control, int scale, uint32_t* pixels, int32_t width, int32_t height,
                         int32_t stride) = 0;
};

}  // namespace tessil::host
