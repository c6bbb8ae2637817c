// The whole-control picture as a PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/elements/bitmap.h"
#include "platform/runtime/file_replacement.h"

namespace tessil::host {

/// How the rows are compressed: a libpng filter (PNG_FILTER_UP...) for RGB rows and one
/// for palette rows (an image of 256 colours or fewer is written with a palette), a zlib
/// level, and zlib's strategy for palette rows (Z_DEFAULT_STRATEGY, Z_RLE...).
struct PngSettings {
  int filter;
  int level;
  int paletteFilter = 0x20;
  int paletteStrategy = 3 /* Z_RLE */;
};

/// What charts are written with: flat colours and thin lines compress almost as well with
/// the Up filter at zlib's fastest level as with every filter at the default level, in a
/// third of the time, as RGB and with a palette alike. Palette rows of Up differences are
/// mostly runs of zeros: zlib's run-length strategy writes them faster and smaller than its
/// default (bench_painting measures the choices).
inline constexpr PngSettings kChartPngSettings{0x20 /* PNG_FILTER_UP */, 1};

/// The image as a PNG file, not interlaced: 8-bit indices into a palette when it has 256
/// colours or fewer, 8-bit RGB otherwise. Error 7 when memory runs out.
std::vector<uint8_t> encodePng(const platform::Bitmap& image);
/// The same for opaque pixels as 0xXXRRGGBB words (cairo's RGB24 and ARGB32), rows `stride`
/// bytes apart.
std::vector<uint8_t> encodePng(const uint32_t* pixels, int32_t width, int32_t height, int32_t stride,
                               PngSettings settings = kChartPngSettings);

/// Writes the image as a PNG file at `path` (UTF-8), creating or replacing it safely (see
/// platform::replaceFile, whose file errors a failure raises). An image with no pixels
/// has no PNG form: error 380.
void writePng(const platform::Bitmap& image, const std::string& path,
              const platform::FileCalls& calls = platform::systemFileCalls());

}  // namespace tessil::host
