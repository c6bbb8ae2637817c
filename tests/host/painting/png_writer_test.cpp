// PNG files written from images, read back with an independent decoder.
#include "host/painting/png_writer.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <cerrno>

#include "tests/support/error_of.h"
#include "tests/support/bmp_reader.h"
#include "tests/support/temporary_folder.h"

namespace tessil::host {
namespace {

using platform::Bitmap;
using platform::Rgb;

// Writes small made-up images as PNG and checks either the pixels that come back or the error
// number and the files left behind. Images come from pattern, go through writePng into a temporary
// folder, and return through the test support's reader. The failure tests list that folder
// afterwards, so leftovers of an abandoned write are noticed too.
Bitmap pattern(int32_t width, int32_t height) {
  Bitmap image(width, height, {0, 0, 0});
  // Each channel has its own formula, so swapped channels, rows or columns change the picture.
  // Values wrap at 256: at (40, 3) red is 283 - 256 = 27, green 39 and blue 43.
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      image.setPixel(x, y, {static_cast<uint8_t>(x * 7 + y), static_cast<uint8_t>(y * 13), static_cast<uint8_t>(x ^ y)});
  return image;
}

class PngRoundTrip : public ::testing::TestWithParam<std::pair<int32_t, int32_t>> {};

TEST_P(PngRoundTrip, ComesBackPixelForPixel) {
  const auto [width, height] = GetParam();
  testing::TemporaryFolder folder;
  const Bitmap image = pattern(width, height);
  writePng(image, folder.file("picture.png"));
  const auto bytes = testing::readFileBytes(folder.file("picture.png"));
  // Taking the first eight bytes below needs at least that many in the file.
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

// Single rows and columns and odd widths try the row handling. At three bytes a pixel, 301 by 301
// is 271,803 bytes, more than one stored deflate block can hold.
INSTANTIATE_TEST_SUITE_P(AwkwardSizes, PngRoundTrip,
                         ::testing::Values(std::pair{1, 1}, std::pair{1, 2}, std::pair{2, 1}, std::pair{7, 1},
                                           std::pair{1, 7}, std::pair{301, 301}, std::pair{433, 314}));

TEST(PngWriter, FailuresAreTheRuntimesFileErrorsAndLeaveNoFile) {
  testing::TemporaryFolder folder;
  const Bitmap image = pattern(3, 3);
  EXPECT_EQ(testing::errorOf([&] { writePng(image, folder.file("missing/picture.png")); }), 76);
  EXPECT_EQ(testing::errorOf([&] { writePng(image, folder.path().string()); }), 75);
  EXPECT_EQ(testing::errorOf([&] { writePng(image, ""); }), 52);
  // Checked after all the failed writes, so a partial file from any of them would show.
  EXPECT_EQ(folder.entries(), std::vector<std::string>{});
}

TEST(PngWriter, FullDiskKeepsTheOldFile) {
  testing::TemporaryFolder folder;
  const std::string path = folder.file("picture.png");
  writePng(pattern(2, 2), path);
  const auto before = testing::readFileBytes(path);
  // Only write is replaced; the other calls stay real, so the failure comes once the writer has
  // begun its output.
  platform::FileCalls full = platform::systemFileCalls();
  full.write = [](int, const void*, size_t) -> ssize_t {
    errno = ENOSPC;
    return -1;
  };
  EXPECT_EQ(testing::errorOf([&] { writePng(pattern(40, 40), path, full); }), 61);
  // A writer that truncated the target before writing could not pass this.
  EXPECT_EQ(testing::readFileBytes(path), before);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"picture.png"});
}

TEST(PngWriter, AnImageWithoutPixelsHasNoPngForm) {
  EXPECT_EQ(testing::errorOf([] { encodePng(Bitmap(0, 0, {})); }), 380);
  // One side of zero is enough to be refused.
  EXPECT_EQ(testing::errorOf([] { encodePng(Bitmap(5, 0, {})); }), 380);
}

}  // namespace
}  // namespace tessil::host
