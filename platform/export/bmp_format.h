// The Windows bitmap file format, as the picture export writes it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/elements/bitmap.h"

namespace tessil::platform {

/// The image as a 24-bit BMP file: file header, BITMAPINFOHEADER, bottom-up rows of
/// blue-green-red pixels, each row padded to a multiple of four bytes.
std::vector<uint8_t> encodeBmp(const Bitmap& image);

}  // namespace tessil::platform
