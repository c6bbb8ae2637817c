// The whole-control picture as a PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/elements/bitmap.h"
#include "platform/runtime/file_replacement.h"

namespace tessil::host {

/// The image as a PNG file: 8-bit RGB, not interlaced. Error 7 when memory runs out.
std::vector<uint8_t> encodePng(const platform::Bitmap& image);
/// The same for opaque pixels as 0xXXRRGGBB words (cairo's RGB24 and ARGB32), rows `stride`
/// bytes apart.
std::vector<uint8_t> encodePng(const uint32_t* pixels, int32_t width, int32_t height, int32_t stride);

/// Writes the image as a PNG file at `path` (UTF-8), creating or replacing it safely (see
/// platform::replaceFile, whose file errors a failure raises). An image with no pixels
/// has no PNG form: error 380.
void writePng(const platform::Bitmap& image, const std::string& path,
              const platform::FileCalls& calls = platform::systemFileCalls());

}  // namespace tessil::host
