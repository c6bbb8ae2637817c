// The whole-control picture as a PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/elements/bitmap.h"
#include "platform/runtime/file_replacement.h"

namespace tessil::host {

/// How the rows are compressed: libdeflate's level (1 fastest to 12 smallest) for palette
/// images and zlib's (1 to 9) for RGB ones.
struct PngSettings {
  int paletteLevel;
  int rgbLevel = 1;
};

/// What charts are written with, the fastest levels: flat colours and thin lines filtered
/// with Up are mostly zeros, which compress almost as well there as at the default levels
/// in a fraction of the time (bench_painting measures the choices).
inline constexpr PngSettings kChartPngSettings{1};

/// The image as a PNG file, not interlaced: 8-bit indices into a palette when it has 256
/// colours or fewer, 8-bit RGB otherwise. Error 7 when memory runs out or the image is
/// larger than a Bitmap can be.
std::vector<uint8_t> encodePng(const platform::Bitmap& image);
/// The same for opaque pixels as 0xXXRRGGBB words (cairo's RGB24 and ARGB32), rows `stride`
/// bytes apart.
std::vector<uint8_t> encodePng(const uint32_t* pixels, int32_t width, int32_t height, int32_t stride,
                               PngSettings settings = kChartPngSettings);
/// The same for a picture its caller has done with: the encoding works over the pixels'
/// own memory (the palette indices take the place of the rows they come from, the
/// compressor and its output the rest), so it needs little memory the process has not
/// written already. The pixels are left undefined. Stride and errors as above.
std::vector<uint8_t> encodePngInPlace(uint32_t* pixels, int32_t width, int32_t height, int32_t stride,
                                      PngSettings settings = kChartPngSettings);

/// Writes the image as a PNG file at `path` (UTF-8), creating or replacing it safely (see
/// platform::replaceFile, whose file errors a failure raises). An image with no pixels
/// has no PNG form: error 380.
void writePng(const platform::Bitmap& image, const std::string& path,
              const platform::FileCalls& calls = platform::systemFileCalls());

}  // namespace tessil::host
