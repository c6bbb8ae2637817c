// Images made blank hold one colour until painted: every way of reading or changing one
// gives the pixels an image filled at once would have.
#include "platform/elements/bitmap.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "platform/runtime/runtime_error.h"
#include "tests/support/error_of.h"

namespace tessil::platform {
namespace {

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlue{0, 0, 255};

// Every pixel of `image` read both ways, pixel by pixel and through the whole buffer.
void expectPixels(const Bitmap& image, const std::function<Rgb(int32_t, int32_t)>& expected, const std::string& what) {
  int32_t differing = 0;
  for (int32_t y = 0; y < image.height(); ++y)
    for (int32_t x = 0; x < image.width(); ++x) differing += image.pixel(x, y) != expected(x, y);
  EXPECT_EQ(differing, 0) << what << ", by pixel";
  ASSERT_EQ(image.pixels().size(), static_cast<std::size_t>(image.width() * image.height())) << what;
  differing = 0;
  for (int32_t y = 0; y < image.height(); ++y)
    for (int32_t x = 0; x < image.width(); ++x)
      differing += image.pixels()[static_cast<std::size_t>(y * image.width() + x)] != expected(x, y);
  EXPECT_EQ(differing, 0) << what << ", in the buffer";
}

Bitmap drawnOn(Bitmap image) {
  image.paint();
  image.setPixel(1, 1, kBlue);
  return image;
}

TEST(Bitmap, BlankImagesReadAsImagesFilledAtOnce) {
  const auto all = [](Rgb c) { return [c](int32_t, int32_t) { return c; }; };
  expectPixels(Bitmap::blank(5, 3, kRed), all(kRed), "blank");

  Bitmap cleared(5, 3, kWhite);
  cleared.setPixel(0, 0, kBlue);
  cleared.clear(kRed);
  expectPixels(cleared, all(kRed), "cleared after drawing");

  const Bitmap blank = Bitmap::blank(5, 3, kRed);
  Bitmap copied(blank);
  expectPixels(
      drawnOn(copied), [](int32_t x, int32_t y) { return x == 1 && y == 1 ? kBlue : kRed; }, "a blank copy drawn on");
  Bitmap assigned(2, 2, kWhite);
  assigned = blank;
  expectPixels(assigned, all(kRed), "a blank assigned");

  Bitmap filled = Bitmap::blank(5, 3, kRed);
  filled.fill(kWhite);
  expectPixels(filled, all(kWhite), "a blank filled");
}

TEST(Bitmap, CopyingTheOverlapMixesBlankAndPaintedImagesAlike) {
  // Into a wider, shorter image: the overlap is 4 x 2.
  const auto overlapOf = [](Rgb inside, Rgb outside, bool dot) {
    return [=](int32_t x, int32_t y) {
      if (dot && x == 1 && y == 1) return kBlue;
      return x < 4 && y < 2 ? inside : outside;
    };
  };
  struct Case {
    const char* what;
    Bitmap target;
    Bitmap source;
    std::function<Rgb(int32_t, int32_t)> expected;
  } cases[] = {
      {"blank into blank of the same colour", Bitmap::blank(6, 2, kWhite), Bitmap::blank(4, 3, kWhite),
       overlapOf(kWhite, kWhite, false)},
      {"blank into blank of another colour", Bitmap::blank(6, 2, kWhite), Bitmap::blank(4, 3, kRed),
       overlapOf(kRed, kWhite, false)},
      {"blank into painted", Bitmap(6, 2, kWhite), Bitmap::blank(4, 3, kRed), overlapOf(kRed, kWhite, false)},
      {"painted into blank", Bitmap::blank(6, 2, kWhite), drawnOn(Bitmap(4, 3, kRed)), overlapOf(kRed, kWhite, true)},
  };
  for (auto& c : cases) {
    c.target.copyFrom(c.source);
    expectPixels(c.target, c.expected, c.what);
  }
}

// A dot at (1, 1), counting how often it is written.
class PendingDot final : public PendingDrawing {
 public:
  int writes = 0;
  void drawInto(Rgb* pixels, int32_t width, int32_t) noexcept override {
    ++writes;
    pixels[width + 1] = kBlue;
  }
};

TEST(Bitmap, PendingDrawingIsWrittenOnceBeforeThePixelsAreRead) {
  const auto dotted = [](Rgb under) {
    return [under](int32_t x, int32_t y) { return x == 1 && y == 1 ? kBlue : under; };
  };
  PendingDot dot;
  Bitmap image = Bitmap::blank(5, 3, kRed);
  image.defer(&dot);
  EXPECT_EQ(image.width(), 5);
  EXPECT_EQ(dot.writes, 0);  // the size is no reason to write it
  const Bitmap copy(image);  // copied with the drawing in it, written once for both
  EXPECT_EQ(dot.writes, 1);
  expectPixels(copy, dotted(kRed), "a copy");
  expectPixels(image, dotted(kRed), "the original");
  EXPECT_EQ(dot.writes, 1);

  // Moved along with the image; withdrawn, it is never written.
  image.clear(kWhite);
  image.defer(&dot);
  Bitmap moved(std::move(image));
  expectPixels(moved, dotted(kWhite), "moved before it was written");
  EXPECT_EQ(dot.writes, 2);
  moved.clear(kRed);
  moved.defer(&dot);
  moved.defer(nullptr);
  expectPixels(
      moved, [](int32_t, int32_t) { return kRed; }, "withdrawn");
  EXPECT_EQ(dot.writes, 2);
}

TEST(Bitmap, BlankImagesTakeTheirMemoryAtOnce) {
  EXPECT_EQ(testing::errorOf([] { Bitmap::blank(Bitmap::kMaxSide + 1, 1, kWhite); }), 7);
  EXPECT_EQ(testing::errorOf([] { Bitmap::blank(1 << 13, 1 << 13, kWhite); }), 7);
  EXPECT_EQ(testing::errorOf([] { Bitmap::blank(-1, 1, kWhite); }), 380);
  const Bitmap image = Bitmap::blank(1000, 1000, kWhite);
  EXPECT_GE(image.pixels().capacity(), 1000u * 1000u);
}

}  // namespace
}  // namespace tessil::platform
