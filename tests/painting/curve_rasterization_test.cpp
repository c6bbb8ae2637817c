// The curve rasterized into pixels: its width at each scale, one coverage where it doubles
// back, dots for strokes too short to draw, colours in drawing order and the clip.
#include "painting/curve_rasterization.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/segment_lists.h"

namespace tessil::host {
namespace {

using platform::DrawnSegment;
using platform::Rgb;

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr float kPixel = platform::kTwipsPerPixel;

// A white picture of 40 x 30 scene pixels at `scale` with a plot surface at (5, 5), 30 x 20,
// of which `clip` shows.
struct Picture {
  int scale;
  std::vector<uint32_t> pixels;
  PixelRect place{5, 5, 30, 20};

  explicit Picture(int s)
      : scale(s), pixels(static_cast<std::size_t>(40 * s) * static_cast<std::size_t>(30 * s), kWhite) {}
  void draw(const std::vector<DrawnSegment>& segments, PixelRect clip = {5, 5, 30, 20}) {
    const platform::DrawnSegments list = testing::segmentList(segments);
    const ScenePlot plot{place, clip, Rgb{0xFF, 0xFF, 0xFF}, list};
    rasterizeCurve({reinterpret_cast<uint8_t*>(pixels.data()), 40 * scale, 30 * scale, 40 * scale * 4}, plot, scale,
                   1.0 / scale);
  }
  uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * 40 * scale + x]; }
  // The curve's ink in the pixels of the rectangle: how much darker than white, summed.
  int64_t ink(PixelRect r = {0, 0, 1 << 20, 1 << 20}) const {
    int64_t sum = 0;
    for (int y = std::max(r.top, 0); y < std::min(r.bottom(), 30 * scale); ++y)
      for (int x = std::max(r.left, 0); x < std::min(r.right(), 40 * scale); ++x) sum += 255 - (at(x, y) & 0xFF);
    return sum;
  }
};

DrawnSegment segment(float x1, float y1, float x2, float y2, Rgb color = {0, 0, 0}) {
  return {x1 * kPixel, y1 * kPixel, x2 * kPixel, y2 * kPixel, color};
}

TEST(CurveRasterization, AStrokeIsAsWideAsTheScaleAndAsMuchInkAsItsArea) {
  for (const int scale : {1, 2, 3, 4}) {
    SCOPED_TRACE(scale);
    Picture picture(scale);
    picture.draw({segment(5, 10.5f, 25, 10.5f)});  // plot (10, 15.5) to (30, 15.5)
    // Twenty pixels long and `scale` wide (the round caps add a little): ink of a line that
    // wide, within a tenth.
    const double expected = 255.0 * 20 * scale * scale;
    EXPECT_NEAR(static_cast<double>(picture.ink()), expected, expected / 10);
    // Its core rows are fully covered across the middle, and opaque.
    const int middle = 20 * scale;
    EXPECT_EQ(picture.at(middle, static_cast<int>(15.5 * scale)), 0xFF000000u);
    EXPECT_EQ(picture.at(middle, static_cast<int>(15.5 * scale) - scale), kWhite);
  }
}

TEST(CurveRasterization, APolylineThatDoublesBackCoversItsPixelsOnce) {
  Picture once(1), twice(1);
  once.draw({segment(2, 3, 27, 17)});
  twice.draw({segment(2, 3, 27, 17), segment(27, 17, 2, 3), segment(2, 3, 27, 17)});
  EXPECT_EQ(once.pixels, twice.pixels);
  // Also across polylines of one colour that cross.
  Picture crossing(1);
  crossing.draw({segment(2, 3, 27, 17), segment(2, 17, 27, 3)});
  EXPECT_LT(crossing.ink(), 2 * once.ink());
  EXPECT_GT(crossing.ink(), once.ink() * 3 / 2);
}

TEST(CurveRasterization, StrokesTooShortToDrawStillShowAsDots) {
  struct Case {
    const char* name;
    std::vector<DrawnSegment> segments;
  };
  const std::vector<Case> cases{
      {"a segment of no length", {segment(10, 10, 10, 10)}},
      {"a segment shorter than a pixel", {segment(10, 10, 10.6f, 10.3f)}},
      {"a polyline within a pixel", {segment(10, 10, 10.5f, 10), segment(10.5f, 10, 10.5f, 10.5f)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Picture picture(2);
    picture.draw(c.segments);
    // At scale 2 the dot is two pixels across around (15, 15) of the plot at scale 1.
    EXPECT_GT(picture.ink({28, 28, 4, 4}), 255 * 2);
    EXPECT_EQ(picture.ink(), picture.ink({26, 26, 8, 8}));
  }
}

TEST(CurveRasterization, EachColourIsItsOwnAndALaterOneLiesOverAnEarlier) {
  Picture picture(1);
  picture.draw({segment(2, 10.5f, 27, 10.5f, {0xFF, 0, 0}), segment(15.5f, 2, 15.5f, 18, {0, 0, 0xFF})});
  EXPECT_EQ(picture.at(12, 15), 0xFFFF0000u);  // red, away from the crossing
  EXPECT_EQ(picture.at(20, 15), 0xFF0000FFu);  // blue where both lie
  EXPECT_EQ(picture.at(20, 10), 0xFF0000FFu);
}

// The coverage of each colour is held in the pixels' own alpha while it is laid: every pixel
// is opaque again after, crossings and edges of two colours at every scale included.
TEST(CurveRasterization, EveryPixelIsOpaqueAfter) {
  for (const int scale : {1, 2, 3, 4}) {
    SCOPED_TRACE(scale);
    Picture picture(scale);
    std::vector<DrawnSegment> zigzag;
    for (int i = 0; i < 60; ++i)
      zigzag.push_back(segment(i * 0.5f, i % 2 ? 2.3f : 17.6f, (i + 1) * 0.5f, i % 2 ? 17.6f : 2.3f,
                               i < 30 ? Rgb{0xFF, 0, 0} : Rgb{0, 0x80, 0xFF}));
    picture.draw(zigzag);
    int translucent = 0;
    for (const uint32_t pixel : picture.pixels) translucent += (pixel >> 24) != 0xFF;
    EXPECT_EQ(translucent, 0);
    EXPECT_GT(picture.ink(), 0);
  }
}

TEST(CurveRasterization, NothingShowsOutsideTheClipNorBeyondThePicture) {
  Picture picture(1);
  const PixelRect clip{10, 8, 15, 10};
  // Lines far past every side of the surface and the picture.
  picture.draw({segment(-500, -500, 900, 700), segment(-800, 15, 900, 15), segment(20, -900, 20, 900)}, clip);
  EXPECT_GT(picture.ink(clip), 0);
  EXPECT_EQ(picture.ink(), picture.ink(clip));
  // A picture smaller than the clip is painted as far as it reaches.
  Picture small(1);
  std::vector<uint32_t> pixels(12 * 9, kWhite);
  const platform::DrawnSegments segments = testing::segmentList({segment(0, 3.5f, 30, 3.5f)});
  const ScenePlot plot{small.place, clip, Rgb{0xFF, 0xFF, 0xFF}, segments};
  rasterizeCurve({reinterpret_cast<uint8_t*>(pixels.data()), 12, 9, 12 * 4}, plot, 1, 1.0);
  EXPECT_EQ(pixels[8 * 12 + 11], 0xFF000000u);  // the line runs along row 8, the last of both
}

}  // namespace
}  // namespace tessil::host
