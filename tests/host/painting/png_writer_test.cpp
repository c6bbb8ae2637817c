// PNG files written from images, read back with an independent decoder.
#include "host/painting/png_writer.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <tuple>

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
      image.setPixel(x, y, {static_cast<uint8_t>(x * 7 + y), static_cast<uint8_t>(y * 13), static_cast<uint8_t>(x ^ y)});
  return image;
}

// Writes `image` with `compression` and reads it back with the independent decoder; the
// number of pixels that differ.
int roundTripMismatches(const Bitmap& image, PngCompression compression) {
  testing::TemporaryFolder folder;
  const std::string path = folder.file("picture.png");
  platform::replaceFile(path, encodePng(image, compression));
  const auto bytes = testing::readFileBytes(path);
  EXPECT_GE(bytes.size(), 8u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8),
            (std::vector<uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
  const auto decoded = testing::readImageFile(path);
  if (!decoded || decoded->width != image.width() || decoded->height != image.height()) return -1;
  int mismatches = 0;
  for (int32_t y = 0; y < image.height(); ++y)
    for (int32_t x = 0; x < image.width(); ++x) mismatches += decoded->at(x, y) != image.pixel(x, y);
  return mismatches;
}

class PngRoundTrip : public ::testing::TestWithParam<std::tuple<std::pair<int32_t, int32_t>, PngCompression>> {};

TEST_P(PngRoundTrip, ComesBackPixelForPixel) {
  const auto [size, compression] = GetParam();
  EXPECT_EQ(roundTripMismatches(pattern(size.first, size.second), compression), 0);
}

INSTANTIATE_TEST_SUITE_P(AwkwardSizes, PngRoundTrip,
                         ::testing::Combine(::testing::Values(std::pair{1, 1}, std::pair{1, 2}, std::pair{2, 1},
                                                              std::pair{7, 1}, std::pair{1, 7}, std::pair{301, 301},
                                                              std::pair{433, 314}),
                                            ::testing::Values(PngCompression::Small, PngCompression::Fast)));

// A picture of `colors` colours, each in a run of its own on rows of 37 pixels.
Bitmap colours(int32_t colors) {
  Bitmap image(37, (colors * 3 + 36) / 37, {0, 0, 0});
  for (int32_t i = 0; i < 37 * image.height(); ++i) {
    const int32_t c = std::min(i / 3, colors - 1);
    image.setPixel(i % 37, i / 37, {static_cast<uint8_t>(c), static_cast<uint8_t>(c * 5), static_cast<uint8_t>(c >> 8)});
  }
  return image;
}

TEST(PngWriter, FastWritesPaletteIndicesUpTo256ColoursAndRgbBeyond) {
  // The colour type is the byte after the bit depth in the header chunk.
  const auto colourType = [](const std::vector<uint8_t>& png) { return png.at(25); };
  EXPECT_EQ(colourType(encodePng(colours(256), PngCompression::Fast)), 3);
  EXPECT_EQ(colourType(encodePng(colours(257), PngCompression::Fast)), 2);
  EXPECT_EQ(colourType(encodePng(colours(2), PngCompression::Small)), 2);
  for (int32_t count : {1, 2, 255, 256, 257, 1000})
    EXPECT_EQ(roundTripMismatches(colours(count), PngCompression::Fast), 0) << count << " colours";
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
}

}  // namespace
}  // namespace tessil::host
