// The Windows bitmap file format, as the picture export writes it.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/elements/bitmap.h"

namespace tessil::platform {

/// The image as a 24-bit BMP file: file header, BITMAPINFOHEADER, bottom-up rows of
/// blue-green-red pixels, each row padded to a multiple of four bytes.
std::vector<uint8_t> encodeBmp(const Bitmap& image);

/// The same bytes handed to `write` a few rows at a time, in file order, through one
/// small buffer rather than the whole file at once.
void encodeBmp(const Bitmap& image, const std::function<void(std::span<const uint8_t>)>& write);

}  // namespace tessil::platform
