// Encoding an image as a 24-bit BMP file.
#include "platform/export/bmp_format.h"

#include <algorithm>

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

// The file header and BITMAPINFOHEADER of an image whose rows take `pixelBytes`.
std::vector<uint8_t> headers(uint32_t width, uint32_t height, uint32_t pixelBytes) {
  const uint32_t offset = kFileHeaderSize + kInfoHeaderSize;
  std::vector<uint8_t> out;
  out.reserve(offset);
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
  return out;
}

// Row `row` of the image (counted from the top) as the file stores it: blue, green, red,
// then zeros up to `rowSize`.
void encodeRow(const Bitmap& image, uint32_t row, uint32_t rowSize, uint8_t* to) {
  const auto width = static_cast<uint32_t>(image.width());
  const Rgb* from = image.pixels().data() + static_cast<std::size_t>(row) * width;
  for (uint32_t x = 0; x < width; ++x, to += 3) {
    to[0] = from[x].blue;
    to[1] = from[x].green;
    to[2] = from[x].red;
  }
  for (uint32_t pad = width * 3; pad < rowSize; ++pad) *to++ = 0;
}

}  // namespace

std::vector<uint8_t> encodeBmp(const Bitmap& image) {
  std::vector<uint8_t> out;
  out.reserve(kFileHeaderSize + kInfoHeaderSize +
              static_cast<std::size_t>((static_cast<uint32_t>(image.width()) * 3 + 3) & ~3u) *
                  static_cast<uint32_t>(image.height()));
  encodeBmp(image, [&out](std::span<const uint8_t> piece) { out.insert(out.end(), piece.begin(), piece.end()); });
  return out;
}

void encodeBmp(const Bitmap& image, const std::function<void(std::span<const uint8_t>)>& write) {
  const auto width = static_cast<uint32_t>(image.width());
  const auto height = static_cast<uint32_t>(image.height());
  const uint32_t rowSize = (width * 3 + 3) & ~3u;
  // The headers go with the first rows; the rows follow from the bottom, as many at a time
  // as fit in about 32 KiB (at least one).
  std::vector<uint8_t> buffer = headers(width, height, rowSize * height);
  const uint32_t rowsAtOnce = std::max<uint32_t>(1, (32u << 10) / std::max<uint32_t>(rowSize, 1));
  for (uint32_t done = 0; done < height;) {
    const uint32_t rows = std::min(rowsAtOnce, height - done);
    const std::size_t kept = buffer.size();
    buffer.resize(kept + static_cast<std::size_t>(rows) * rowSize);
    for (uint32_t i = 0; i < rows; ++i)
      encodeRow(image, height - 1 - (done + i), rowSize, buffer.data() + kept + static_cast<std::size_t>(i) * rowSize);
    done += rows;
    write(buffer);
    buffer.clear();
  }
  if (!buffer.empty()) write(buffer);
}

}  // namespace tessil::platform
