// Image files read back with the independent decoder as bitmaps, to set beside what a
// window shows or what the painter paints.
#pragma once

#include <string>

#include "platform/elements/bitmap.h"
#include "tests/support/bmp_reader.h"

namespace tessil::testing {

/// The decoded image's pixels as a bitmap of the same size.
inline platform::Bitmap toBitmap(const DecodedImage& decoded) {
  platform::Bitmap image(decoded.width, decoded.height, {0, 0, 0});
  for (int y = 0; y < decoded.height; ++y)
    for (int x = 0; x < decoded.width; ++x) image.setPixel(x, y, decoded.at(x, y));
  return image;
}

/// The image file as a bitmap; an empty bitmap where the decoder cannot read it.
inline platform::Bitmap readBitmapFile(const std::string& path) {
  const auto decoded = readImageFile(path);
  return decoded ? toBitmap(*decoded) : platform::Bitmap();
}

}  // namespace tessil::testing
