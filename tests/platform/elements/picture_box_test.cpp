// The picture box: persistent image, clearing, clipped lines and repaint notices.
#include "platform/elements/picture_box.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/runtime/runtime_error.h"
#include "tests/support/error_of.h"
#include "tests/support/segment_lists.h"

namespace tessil::platform {
namespace {

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};

using testing::errorOf;

int countPixels(const Bitmap& image, Rgb color) {
  int n = 0;
  for (const auto& p : image.pixels()) n += p == color;
  return n;
}

class Recorder : public SurfaceObserver {
 public:
  std::vector<PixelRegion> refreshes;
  std::vector<std::array<float, 4>> lines;
  int clears = 0;
  void cleared(const PictureBox&) override { ++clears; }
  void lineDrawn(const PictureBox&, float x1, float y1, float x2, float y2) override {
    lines.push_back({x1, y1, x2, y2});
  }
  void refreshed(const PictureBox&, PixelRegion changed) override { refreshes.push_back(changed); }
};

class PictureBoxTest : public ::testing::Test {
 protected:
  PictureBoxTest() {
    box.setWidth(1500);  // 100 x 50 pixels
    box.setHeight(750);
    box.cls();
  }
  PictureBox box{"grafico"};
};

TEST_F(PictureBoxTest, HoldsItsInteriorAtFifteenTwipsAPixel) {
  EXPECT_EQ(box.image().width(), 100);
  EXPECT_EQ(box.image().height(), 50);
  EXPECT_EQ(box.scaleWidth(), 1500);
  box.setWidth(5520.75f);
  box.setHeight(3297);
  EXPECT_EQ(box.image().width(), 368);   // 368.05 rounds down
  EXPECT_EQ(box.image().height(), 220);  // 219.8 rounds up
  box.setWidth(0);
  EXPECT_EQ(box.image().width(), 0);
  box.line(0, 0, 100, 100);  // nothing to draw on, nothing to fail
}

TEST_F(PictureBoxTest, ClsFillsWithTheBackgroundAndLineDrawsInTheForeground) {
  EXPECT_EQ(countPixels(box.image(), kWhite), 100 * 50);
  box.line(0, 15 * 10, 15 * 99, 15 * 10);  // row 10, the full width
  EXPECT_EQ(countPixels(box.image(), kBlack), 100);
  EXPECT_EQ(box.image().pixel(0, 10), kBlack);
  EXPECT_EQ(box.image().pixel(99, 10), kBlack);
  box.setForeColor(0x0000FF);
  box.line(15 * 5, 0, 15 * 5, 15 * 49);
  EXPECT_EQ(box.image().pixel(5, 49), (Rgb{255, 0, 0}));
  box.cls();
  EXPECT_EQ(countPixels(box.image(), kWhite), 100 * 50);
  box.setBackColor(0x00FF00);
  EXPECT_EQ(countPixels(box.image(), (Rgb{0, 255, 0})), 100 * 50);
}

TEST_F(PictureBoxTest, ClipsAnyFiniteSegmentToTheInterior) {
  struct Case {
    float x1, y1, x2, y2;
    int drawn;
  } cases[] = {
      {-1e30f, 15 * 20, 1e30f, 15 * 20, 100},  // a horizontal line across everything
      {15 * 50, -3e38f, 15 * 50, 3e38f, 50},   // a vertical one, beyond the single range's ends
      {-1e30f, -1e30f, 1e30f, 1e30f, 50},      // the diagonal through the surface
      {-1e30f, -1e30f, -1e29f, -1e29f, 0},     // wholly outside
      {1500, 0, 3000, 750, 0},                 // right of the last column
      {0, 750, 1500, 750, 0},                  // below the last row
      {15 * 3, 15 * 3, 15 * 3, 15 * 3, 1},     // a point
  };
  for (const auto& c : cases) {
    box.cls();
    box.line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(countPixels(box.image(), kBlack), c.drawn) << c.x1 << ',' << c.y1 << ' ' << c.x2 << ',' << c.y2;
  }
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(errorOf([&] { box.line(0, 0, inf, 0); }), 6);
  EXPECT_EQ(errorOf([&] { box.line(std::nanf(""), 0, 0, 0); }), 6);
}

TEST_F(PictureBoxTest, RefreshReportsTheRegionChangedSinceTheLastOne) {
  Recorder recorder;
  box.setObserver(&recorder);
  box.refresh();  // everything changed since the clear in the fixture
  box.line(15 * 10, 15 * 5, 15 * 20, 15 * 8);
  box.refresh();
  box.refresh();
  box.cls();
  ASSERT_EQ(recorder.refreshes.size(), 3u);
  EXPECT_EQ(recorder.refreshes[0], (PixelRegion{0, 0, 100, 50}));
  EXPECT_EQ(recorder.refreshes[1], (PixelRegion{10, 5, 11, 4}));
  EXPECT_TRUE(recorder.refreshes[2].empty());
  EXPECT_EQ(recorder.clears, 1);
  ASSERT_EQ(recorder.lines.size(), 1u);
  EXPECT_EQ(recorder.lines[0], (std::array<float, 4>{150, 75, 300, 120}));
}

TEST_F(PictureBoxTest, WithoutPersistentDrawingNothingReachesTheImage) {
  box.setAutoRedraw(false);
  box.line(0, 0, 1500, 750);
  EXPECT_EQ(countPixels(box.image(), kBlack), 0);
}

TEST_F(PictureBoxTest, RefusesSizesAndColoursItCannotTake) {
  EXPECT_EQ(errorOf([&] { box.setWidth(1e9f); }), 7);
  EXPECT_EQ(box.width(), 1500);  // the size it had stays
  EXPECT_EQ(box.image().width(), 100);
  EXPECT_EQ(errorOf([&] { box.setHeight(-1); }), 380);
  EXPECT_EQ(errorOf([&] { box.setWidth(std::nanf("")); }), 380);
  EXPECT_EQ(errorOf([&] { box.setWidth(std::numeric_limits<float>::infinity()); }), 380);
  EXPECT_EQ(errorOf([&] { box.setLeft(std::numeric_limits<float>::infinity()); }), 380);
  EXPECT_EQ(errorOf([&] { box.setBackColor(0x01000000); }), 380);
  EXPECT_EQ(errorOf([&] { box.setForeColor(static_cast<OleColor>(0x80000019u)); }), 380);
  EXPECT_EQ(errorOf([&] { box.setForeColor(static_cast<OleColor>(0x80000018u)); }), 0);
  EXPECT_EQ(errorOf([&] { box.setLeft(-5000); }), 0);
}

TEST(Color, ResolvesRgbValuesAndSystemColours) {
  EXPECT_EQ(resolveColor(0x00336699), (Rgb{0x99, 0x66, 0x33}));
  EXPECT_EQ(resolveColor(kSystemWindow), kWhite);
  EXPECT_EQ(resolveColor(kSystemWindowText), kBlack);
  EXPECT_FALSE(isValidColor(-1));
  EXPECT_FALSE(isValidColor(0x7FFFFFFF));
  EXPECT_TRUE(isValidColor(0xFFFFFF));
}

TEST_F(PictureBoxTest, DisplayListHoldsWhatReachedTheImageSinceTheLastClear) {
  box.setBackColor(0x00FF0000);
  box.line(0, 0, 150, 150);
  box.setForeColor(0x000000FF);
  box.line(150, 150, 3000, -20);  // mostly outside: kept as given, the painter clips it
  box.setAutoRedraw(false);
  box.line(1, 2, 3, 4);  // not persistent: not part of the image, nor of the list
  box.setAutoRedraw(true);
  EXPECT_EQ(errorOf([&] { box.line(0, 0, std::numeric_limits<float>::infinity(), 0); }), 6);

  const DisplayList& drawn = box.displayList();
  EXPECT_EQ(drawn.background, (Rgb{0, 0, 255}));
  EXPECT_EQ(testing::segmentsOf(drawn.segments),
            (std::vector<DrawnSegment>{{0, 0, 150, 150, kBlack}, {150, 150, 3000, -20, Rgb{255, 0, 0}}}));

  box.cls();
  EXPECT_TRUE(box.displayList().segments.empty());
}

TEST_F(PictureBoxTest, DisplayListKeepsOnlyWhatAResizeKeptOfTheImage) {
  box.line(0, 300, 1485, 300);   // row 20, across the whole width
  box.line(1200, 0, 1200, 700);  // column 80, top to bottom
  box.setWidth(600);             // 40 pixels: the column goes, the row is cut
  box.setWidth(1500);            // grown back: the image does not get them back, nor the list
  EXPECT_EQ(testing::segmentsOf(box.displayList().segments), (std::vector<DrawnSegment>{{0, 300, 600, 300, kBlack}}));
  EXPECT_EQ(countPixels(box.image(), kBlack), 40);
}

TEST_F(PictureBoxTest, AResizeCutsAChainIntoTheRunsItKept) {
  box.line(0, 300, 300, 300);
  box.line(300, 300, 900, 300);  // cut at x = 600
  box.line(900, 300, 900, 600);  // beyond x = 600: dropped
  box.line(900, 600, 300, 600);  // cut: starts at x = 600, not where the one kept before ended
  box.line(300, 600, 0, 0);
  box.setForeColor(0x000000FF);
  box.line(0, 0, 450, 0);  // the same point in another colour
  box.setWidth(600);
  EXPECT_EQ(testing::segmentsOf(box.displayList().segments),
            (std::vector<DrawnSegment>{{0, 300, 300, 300, kBlack},
                                       {300, 300, 600, 300, kBlack},
                                       {600, 600, 300, 600, kBlack},
                                       {300, 600, 0, 0, kBlack},
                                       {0, 0, 450, 0, Rgb{255, 0, 0}}}));
  // Drawn on after the cut, a segment from the last end chains on as any other.
  box.line(450, 0, 450, 450);
  EXPECT_EQ(testing::segmentsOf(box.displayList().segments.from(4)),
            (std::vector<DrawnSegment>{{0, 0, 450, 0, Rgb{255, 0, 0}}, {450, 0, 450, 450, Rgb{255, 0, 0}}}));
}

}  // namespace
}  // namespace tessil::platform
