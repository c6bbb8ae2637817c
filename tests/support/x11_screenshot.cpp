// XGetImage and the visual's channel masks, pixel by pixel.
#include "tests/support/x11_screenshot.h"

#include <X11/Xutil.h>

namespace tessil::testing {

platform::Bitmap screenshot(Display* display, Window window) {
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, window, &attributes);
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) return {};
  const auto channel = [](unsigned long pixel, unsigned long mask) {
    int shift = 0;
    while (mask != 0 && !(mask & 1)) mask >>= 1, ++shift;
    return static_cast<uint8_t>(((pixel >> shift) & mask) * 255 / (mask ? mask : 1));
  };
  platform::Bitmap shot(attributes.width, attributes.height, {0, 0, 0});
  for (int y = 0; y < attributes.height; ++y)
    for (int x = 0; x < attributes.width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      shot.setPixel(
          x, y, {channel(pixel, image->red_mask), channel(pixel, image->green_mask), channel(pixel, image->blue_mask)});
    }
  XDestroyImage(image);
  return shot;
}

}  // namespace tessil::testing
