// PNG files written from images, read back with an independent decoder.
#include "painting/png_writer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <thread>
#include <vector>

#include "tests/support/error_of.h"
#include "tests/support/bmp_reader.h"
#include "tests/support/temporary_folder.h"

namespace tessil::host {
namespace {

using platform::Bitmap;
using platform::Rgb;

Bitmap pattern(int32_t width, int32_t height) {
  Bitmap image(width, height, {0, 0, 0});
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      image.setPixel(x, y,
                     {static_cast<uint8_t>(x * 7 + y), static_cast<uint8_t>(y * 13), static_cast<uint8_t>(x ^ y)});
  return image;
}

// The image as libpng reads it back, as RGB words; empty when libpng refuses the file, as it
// does a chunk whose CRC is wrong.
std::optional<std::vector<uint32_t>> decodedByLibpng(const std::vector<uint8_t>& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return std::nullopt;
  std::vector<uint32_t> pixels;
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
    pixels.push_back(uint32_t{rgb[i]} << 16 | uint32_t{rgb[i + 1]} << 8 | rgb[i + 2]);
  return pixels;
}

uint32_t word(Rgb pixel) { return uint32_t{pixel.red} << 16 | uint32_t{pixel.green} << 8 | pixel.blue; }

class PngRoundTrip : public ::testing::TestWithParam<std::pair<int32_t, int32_t>> {};

TEST_P(PngRoundTrip, ComesBackPixelForPixel) {
  const auto [width, height] = GetParam();
  testing::TemporaryFolder folder;
  const Bitmap image = pattern(width, height);
  writePng(image, folder.file("picture.png"));
  const auto bytes = testing::readFileBytes(folder.file("picture.png"));
  ASSERT_GE(bytes.size(), 8u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8),
            (std::vector<uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
  const auto decoded = testing::readImageFile(folder.file("picture.png"));
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->width, width);
  ASSERT_EQ(decoded->height, height);
  int mismatches = 0;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) mismatches += decoded->at(x, y) != image.pixel(x, y);
  EXPECT_EQ(mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P(AwkwardSizes, PngRoundTrip,
                         ::testing::Values(std::pair{1, 1}, std::pair{1, 2}, std::pair{2, 1}, std::pair{7, 1},
                                           std::pair{1, 7}, std::pair{301, 301}, std::pair{433, 314}));

// An image of 256 colours or fewer is written with a palette, one of more as RGB; both come
// back pixel for pixel either side of the boundary, from flat runs and from every pixel new.
TEST(PngWriter, PaletteUpTo256ColoursAndRgbBeyondComeBackPixelForPixel) {
  struct Case {
    int32_t width, height, colours;
    uint8_t colourType;  // IHDR: 3 palette, 2 RGB
  };
  for (const Case c : {Case{1, 1, 1, 3}, Case{40, 30, 2, 3}, Case{16, 16, 256, 3}, Case{257, 1, 257, 2},
                       Case{300, 200, 256, 3}, Case{300, 200, 257, 2}}) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << ", " << c.colours << " colours");
    Bitmap image(c.width, c.height, {0, 0, 0});
    const int run = std::max(1, c.width * c.height / c.colours);
    for (int32_t y = 0; y < c.height; ++y)
      for (int32_t x = 0; x < c.width; ++x) {
        // Every colour in runs, neighbours differing in one channel, as anti-aliased edges do.
        const int n = std::min((y * c.width + x) / run, c.colours - 1);
        image.setPixel(x, y, {static_cast<uint8_t>(n % 256), static_cast<uint8_t>(n / 256 * 97), 200});
      }
    const auto bytes = encodePng(image);
    ASSERT_GT(bytes.size(), 25u);
    EXPECT_EQ(bytes[25], c.colourType);
    const auto decoded = testing::decodeImage(bytes);
    ASSERT_TRUE(decoded);
    // libpng checks what stb_image passes over: every chunk's CRC and the stream's Adler-32.
    const auto strict = decodedByLibpng(bytes);
    ASSERT_TRUE(strict);
    ASSERT_EQ(strict->size(), static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height));
    int mismatches = 0, strictMismatches = 0;
    for (int32_t y = 0; y < c.height; ++y)
      for (int32_t x = 0; x < c.width; ++x) {
        mismatches += decoded->at(x, y) != image.pixel(x, y);
        strictMismatches +=
            (*strict)[static_cast<std::size_t>(y) * static_cast<std::size_t>(c.width) + static_cast<std::size_t>(x)] !=
            word(image.pixel(x, y));
      }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(strictMismatches, 0);
  }
}

// Encoding over the pixels' own memory gives the file the pixels give, byte for byte: with a
// palette, with room past the rows for the compressor or without, and as RGB where the
// colours pass 256 partway, after rows whose pixels the palette indices have taken.
TEST(PngWriter, InPlaceEncodingWritesTheSameFileAsFromPixelsKept) {
  struct Case {
    const char* name;
    int32_t width, height, extraStride;  // stride = 4 * width + extraStride
    int32_t manyFrom;                    // rows from here on have a colour a pixel; past height: none
    uint8_t colourType;
  };
  for (const Case c :
       {Case{"1x1", 1, 1, 0, 1, 3}, Case{"7x1", 7, 1, 0, 1, 3}, Case{"1x7", 1, 7, 0, 7, 3},
        Case{"small, no room for the compressor", 40, 30, 0, 30, 3}, Case{"a chart's size", 433, 314, 0, 314, 3},
        Case{"rows padded", 301, 301, 12, 301, 3}, Case{"many colours from the first row", 300, 200, 0, 0, 2},
        Case{"many colours past the middle", 433, 314, 0, 200, 2},
        Case{"many colours in the last row, padded", 300, 200, 8, 199, 2}}) {
    SCOPED_TRACE(c.name);
    const int32_t stride = 4 * c.width + c.extraStride;
    std::vector<uint32_t> pixels(static_cast<std::size_t>(stride / 4) * static_cast<std::size_t>(c.height), 0xDEADBEEF);
    for (int32_t y = 0; y < c.height; ++y)
      for (int32_t x = 0; x < c.width; ++x) {
        // Flat bands with a few edge shades above, then a colour a pixel.
        const uint32_t colour = y >= c.manyFrom ? static_cast<uint32_t>(y * c.width + x) * 2654435761u
                                                : 0x203040u + static_cast<uint32_t>((x / 9 + y / 5) % 7) * 0x10101u;
        pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(stride / 4) + static_cast<std::size_t>(x)] =
            0xFF000000u | (colour & 0xFFFFFFu);
      }
    const auto kept = encodePng(pixels.data(), c.width, c.height, stride);
    ASSERT_GT(kept.size(), 25u);
    EXPECT_EQ(kept[25], c.colourType);
    std::vector<uint32_t> consumed = pixels;
    EXPECT_EQ(encodePngInPlace(consumed.data(), c.width, c.height, stride), kept);
    const auto decoded = decodedByLibpng(kept);
    ASSERT_TRUE(decoded);
    int mismatches = 0;
    for (int32_t y = 0; y < c.height; ++y)
      for (int32_t x = 0; x < c.width; ++x)
        mismatches +=
            (*decoded)[static_cast<std::size_t>(y) * static_cast<std::size_t>(c.width) + static_cast<std::size_t>(x)] !=
            (pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(stride / 4) + static_cast<std::size_t>(x)] &
             0xFFFFFFu);
    EXPECT_EQ(mismatches, 0);
  }
  // The second of two pictures encoded on one thread finds the compressor's room as the first
  // left it, and another thread's encoding never shares it.
  std::vector<uint32_t> first(433 * 314, 0xFF102030u), second(433 * 314, 0xFF405060u);
  const auto expected = encodePng(second.data(), 433, 314, 433 * 4);
  encodePngInPlace(first.data(), 433, 314, 433 * 4);
  std::vector<uint8_t> other;
  std::thread([&] {
    std::vector<uint32_t> copy = second;
    other = encodePngInPlace(copy.data(), 433, 314, 433 * 4);
  }).join();
  EXPECT_EQ(other, expected);
  EXPECT_EQ(encodePngInPlace(second.data(), 433, 314, 433 * 4), expected);
}

TEST(PngWriter, ACorruptedChunkIsRefusedByLibpng) {
  // The check above can fail: a file whose palette lost a bit no longer reads.
  Bitmap image(4, 4, {10, 20, 30});
  image.setPixel(1, 1, {200, 0, 0});
  auto bytes = encodePng(image);
  ASSERT_TRUE(decodedByLibpng(bytes));
  bytes[8 + 25 + 8] ^= 1;  // the first byte of the PLTE chunk's data
  EXPECT_FALSE(decodedByLibpng(bytes));
}

TEST(PngWriter, FailuresAreTheRuntimesFileErrorsAndLeaveNoFile) {
  testing::TemporaryFolder folder;
  const Bitmap image = pattern(3, 3);
  EXPECT_EQ(testing::errorOf([&] { writePng(image, folder.file("missing/picture.png")); }), 76);
  EXPECT_EQ(testing::errorOf([&] { writePng(image, folder.path().string()); }), 75);
  EXPECT_EQ(testing::errorOf([&] { writePng(image, ""); }), 52);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{});
}

TEST(PngWriter, FullDiskKeepsTheOldFile) {
  testing::TemporaryFolder folder;
  const std::string path = folder.file("picture.png");
  writePng(pattern(2, 2), path);
  const auto before = testing::readFileBytes(path);
  platform::FileCalls full = platform::systemFileCalls();
  full.write = [](int, const void*, size_t) -> ssize_t {
    errno = ENOSPC;
    return -1;
  };
  EXPECT_EQ(testing::errorOf([&] { writePng(pattern(40, 40), path, full); }), 61);
  EXPECT_EQ(testing::readFileBytes(path), before);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"picture.png"});
}

TEST(PngWriter, AnImageWithoutPixelsHasNoPngForm) {
  EXPECT_EQ(testing::errorOf([] { encodePng(Bitmap(0, 0, {})); }), 380);
  EXPECT_EQ(testing::errorOf([] { encodePng(Bitmap(5, 0, {})); }), 380);
  uint32_t pixel = 0;
  EXPECT_EQ(testing::errorOf([&] { encodePngInPlace(&pixel, 1, 0, 4); }), 380);
}

}  // namespace
}  // namespace tessil::host
