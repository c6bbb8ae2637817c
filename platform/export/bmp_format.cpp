// Encoding an image as a 24-bit BMP file.
#include "platform/export/bmp_format.h"

namespace tessil::platform {

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
// 96 dots per inch in pixels per metre.
constexpr int32_t kPixelsPerMetre = 3780;

void put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

}  // namespace

std::vector<uint8_t> encodeBmp(const Bitmap& image) {
  const auto width = static_cast<uint32_t>(image.width());
  const auto height = static_cast<uint32_t>(image.height());
  const uint32_t rowSize = (width * 3 + 3) & ~3u;
  const uint32_t pixelBytes = rowSize * height;
  const uint32_t offset = kFileHeaderSize + kInfoHeaderSize;

  std::vector<uint8_t> out;
  out.reserve(offset + pixelBytes);
  out.push_back('B');
  out.push_back('M');
  put32(out, offset + pixelBytes);
  put32(out, 0);  // reserved
  put32(out, offset);
  put32(out, kInfoHeaderSize);
  put32(out, width);
  put32(out, height);  // positive: rows stored bottom-up
  put16(out, 1);       // planes
  put16(out, 24);      // bits per pixel
  put32(out, 0);       // no compression
  put32(out, pixelBytes);
  put32(out, static_cast<uint32_t>(kPixelsPerMetre));
  put32(out, static_cast<uint32_t>(kPixelsPerMetre));
  put32(out, 0);  // no colour table
  put32(out, 0);
  // The rows are written in place (padding zeroed by the resize), a row at a time from the
  // bottom, rather than a byte at a time.
  out.resize(offset + pixelBytes);
  const Rgb* pixels = image.pixels().data();
  for (uint32_t row = 0; row < height; ++row) {
    uint8_t* to = out.data() + offset + static_cast<std::size_t>(height - 1 - row) * rowSize;
    const Rgb* from = pixels + static_cast<std::size_t>(row) * width;
    for (uint32_t x = 0; x < width; ++x, to += 3) {
      to[0] = from[x].blue;
      to[1] = from[x].green;
      to[2] = from[x].red;
    }
  }
  return out;
}

}  // namespace tessil::platform
