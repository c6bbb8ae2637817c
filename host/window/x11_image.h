// An image in the X server's pixel format, filled from bitmaps and put on windows by region.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>

#include "painting/text/pixel_rect.h"
#include "host/window/x11_display.h"
#include "platform/elements/bitmap.h"

namespace tessil::host {

/// A client-side image the size of a window, kept in the server's format so that putting
/// a region of it on the window needs no conversion.
class X11Image {
 public:
  /// Error 7 for a size beyond the bitmap limits or memory.
  X11Image(const X11Display& display, int32_t width, int32_t height);
  ~X11Image();
  X11Image(const X11Image&) = delete;
  X11Image& operator=(const X11Image&) = delete;

  int32_t width() const noexcept { return width_; }
  int32_t height() const noexcept { return height_; }

  /// Copies `from` (a rectangle of `source`) to the same-sized rectangle at (toX, toY),
  /// converting the pixels; whatever falls outside either image is left out.
  void copy(const platform::Bitmap& source, const PixelRect& from, int32_t toX, int32_t toY);
  /// Puts `area` of the image at the same place on `drawable`; nothing for an empty area.
  void put(Drawable drawable, GC gc, const PixelRect& area) const;

 private:
  unsigned long serverPixel(platform::Rgb color) const noexcept;

  Display* display_;
  XImage* image_ = nullptr;
  int32_t width_;
  int32_t height_;
  // Where each 8-bit channel goes in a server pixel.
  int redShift_, greenShift_, blueShift_;
  int redBits_, greenBits_, blueBits_;
  bool direct32_ = false;
  // The common layout: 32 bits a pixel, eight bits a channel, in host byte order.
  bool packed8_ = false;
};

}  // namespace tessil::host
