// encodeBmp over awkward sizes, read back by an independent decoder, and its row padding.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/elements/bitmap.h"
#include "platform/export/bmp_format.h"
#include "tests/support/bmp_reader.h"

namespace tessil::platform {
namespace {

// Each size is filled with a pattern that depends on position, encoded once and checked in two
// ways. The raw bytes come first: total length, two header fields and zeroed row padding, which a
// comparison of pixels would not show. The decoded image is then compared with patternAt, which
// serves as both the input and the expected value.
struct Size {
  int32_t width;
  int32_t height;
  friend void PrintTo(const Size& s, std::ostream* out) { *out << s.width << "x" << s.height; }
};

// Every pixel different from its neighbours in each channel, so a shifted row or a swapped
// channel cannot come back unchanged.
Rgb patternAt(int32_t x, int32_t y) {
  // The casts wrap modulo 256: along row 0, red is 253 at x = 36 and 4 at x = 37 (260 - 256), so
  // neighbours still differ.
  return {static_cast<uint8_t>(x * 7 + y * 3 + 1), static_cast<uint8_t>(x * 13 + y * 29 + 2),
          static_cast<uint8_t>(x * 31 + y * 17 + 3)};
}

Bitmap patterned(Size size) {
  Bitmap image(size.width, size.height, {0, 0, 0});
  for (int32_t y = 0; y < size.height; ++y)
    for (int32_t x = 0; x < size.width; ++x) image.setPixel(x, y, patternAt(x, y));
  return image;
}

uint32_t le32(const std::vector<uint8_t>& bytes, std::size_t at) {
  // The top byte is widened to unsigned before its shift, since a value of 0x80 or more shifted by
  // 24 would not fit in an int. The caller must ensure that at + 3 is inside the vector.
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

class BmpRoundTrip : public ::testing::TestWithParam<Size> {};

TEST_P(BmpRoundTrip, ComesBackPixelForPixelWithZeroedRowPadding) {
  const Size size = GetParam();
  const auto bytes = encodeBmp(patterned(size));

  // Rows of 3 bytes a pixel, padded to four: widths 1, 2, 3, 4, 5, 7 and 301 need 1, 2, 3, 0,
  // 1, 3 and 1 bytes of padding.
  const std::size_t rowBytes = (static_cast<std::size_t>(size.width) * 3 + 3) / 4 * 4;
  const std::size_t padding = rowBytes - static_cast<std::size_t>(size.width) * 3;
  // Fatal, because the loops below index by this layout. A 5 x 7 image has rows of 16 bytes, so 54
  // + 112 = 166 in all.
  ASSERT_EQ(bytes.size(), 54 + rowBytes * static_cast<std::size_t>(size.height));
  EXPECT_EQ(le32(bytes, 2), bytes.size());
  EXPECT_EQ(le32(bytes, 34), rowBytes * static_cast<std::size_t>(size.height));
  for (std::size_t row = 0; row < static_cast<std::size_t>(size.height); ++row)
    for (std::size_t pad = 0; pad < padding; ++pad)
      ASSERT_EQ(bytes[54 + row * rowBytes + static_cast<std::size_t>(size.width) * 3 + pad], 0)
          << "padding of stored row " << row;

  const auto decoded = testing::decodeImage(bytes);
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->width, size.width);
  ASSERT_EQ(decoded->height, size.height);
  // Differences are counted so that a broken channel gives one failure, not 90601 of them at 301 x
  // 301.
  int32_t differing = 0;
  for (int32_t y = 0; y < size.height; ++y)
    for (int32_t x = 0; x < size.width; ++x) differing += decoded->at(x, y) != patternAt(x, y);
  EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(AwkwardSizes, BmpRoundTrip,
                         ::testing::Values(Size{1, 1}, Size{2, 1}, Size{3, 2}, Size{4, 3}, Size{5, 7}, Size{7, 5},
                                           Size{1, 301}, Size{301, 1}, Size{301, 301}),
                         [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores here, and
                           // each name must be unique.
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace tessil::platform
