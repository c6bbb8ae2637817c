// Line drawing on the picture box: which pixels a segment sets, chained or clipped.
#include "platform/elements/picture_box.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "platform/runtime/runtime_error.h"

namespace tessil::platform {
namespace {

using Pixels = std::set<std::pair<int, int>>;

// A 10 x 6 pixel surface (150 x 90 twips), white, drawing in black.
class PictureBoxLine : public ::testing::Test, public SurfaceObserver {
 protected:
  PictureBoxLine() {
    pic.setWidth(150);
    pic.setHeight(90);
    // Background and ink must stay white and black here, since drawn() recognises a drawn pixel by
    // its being black.
    pic.setBackColor(0xFFFFFF);
    pic.setForeColor(0x000000);
    // The observer comes last, so it hears nothing of the setters themselves. What they changed
    // still counts as unreported and comes with the first refresh.
    pic.setObserver(this);
  }

  // Keeps each report in order, empty ones too, so a test can tell which refresh reported what.
  void refreshed(const PictureBox&, PixelRegion changed) override { regions.push_back(changed); }

  // Collects the black pixels as (column, row) pairs. Being a set, the result says nothing of the
  // order or number of times a pixel was written.
  Pixels drawn() const {
    Pixels set;
    for (int y = 0; y < pic.image().height(); ++y)
      for (int x = 0; x < pic.image().width(); ++x)
        if (pic.image().pixel(x, y) == Rgb{0, 0, 0}) set.insert({x, y});
    return set;
  }

  PictureBox pic{"grafico"};
  std::vector<PixelRegion> regions;
};

struct LineCase {
  // Becomes the last part of the test's name, so it may hold only letters, digits and underscores,
  // and no two cases may share one.
  const char* name;
  // Segment ends in twips; the expected pixels below are in columns and rows of 15 twips.
  float x1, y1, x2, y2;
  Pixels pixels;
  // GoogleTest finds this by argument-dependent lookup and prints the name in messages instead of
  // the raw bytes of the case.
  friend void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }
};

class PictureBoxLineCases : public PictureBoxLine, public ::testing::WithParamInterface<LineCase> {};

TEST_P(PictureBoxLineCases, SetsThePixelsOfTheClippedSegment) {
  const auto& c = GetParam();
  pic.line(c.x1, c.y1, c.x2, c.y2);
  EXPECT_EQ(drawn(), c.pixels);
}

// In "Inside", 44 / 15 and 29 / 15 truncate to pixel (2, 1); the walk there from (0, 0) meets a
// tie at its first step and goes diagonally, through (1, 1). Columns run from 0 to 9, so x = 150
// would be column 10 and the line stops at 9. "EntirelyLeft" ends at x = -1, which plain
// truncation would put in column 0, yet no pixel may be set.
INSTANTIATE_TEST_SUITE_P(
    Cases, PictureBoxLineCases,
    ::testing::Values(LineCase{"Inside", 0, 0, 44, 29, {{0, 0}, {1, 1}, {2, 1}}},
                      LineCase{"OnePixel", 20, 20, 29.9f, 29.9f, {{1, 1}}},
                      LineCase{"LastColumnAndRow", 149.9f, 89.9f, 135, 89.9f, {{9, 5}}},
                      LineCase{"RightEdgeIsOutside",
                               0,
                               15,
                               150,
                               15,
                               {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}}},
                      LineCase{"AcrossBothSides",
                               -300,
                               45,
                               450,
                               45,
                               {{0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}, {7, 3}, {8, 3}, {9, 3}}},
                      LineCase{"FromAbove", 15, -1000, 15, 20, {{1, 0}, {1, 1}}},
                      LineCase{"EntirelyLeft", -30, 0, -1, 80, {}}, LineCase{"EntirelyBelow", 0, 90, 149, 200, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PictureBoxLine, ASegmentReachingFarOutsideDrawsAsItsPartInside) {
  // y = x / 2 + 7.5 in twips, from 100 pixels left of the surface to 100 right of it.
  pic.line(-1500, -742.5f, 1500, 757.5f);
  // Taken by value before the clear below wipes the surface for the second line.
  const auto far = drawn();
  pic.cls();
  pic.line(0, 7.5f, 149.99f, 82.495f);
  EXPECT_EQ(far, drawn());
  // The line falls from row 0 to row 5 over ten columns, so it sets one pixel in each column. The
  // count also rules out two empty pictures passing as equal.
  EXPECT_EQ(far.size(), 10u);
}

// The two segments touch pixels (2, 5), (4, 3) and (9, 3). Their common box starts at column 2,
// row 3 and is 9 - 2 + 1 = 8 wide and 5 - 3 + 1 = 3 high. The third refresh has nothing new to
// report but must still notify, with an empty region.
TEST_F(PictureBoxLine, ARefreshReportsTheBoxOfTheSegmentsSinceTheLastOne) {
  pic.refresh();  // the fill on resizing and colouring
  pic.line(30, 75, 60, 45);
  pic.line(60, 45, 135, 45);
  pic.refresh();
  pic.refresh();
  ASSERT_EQ(regions.size(), 3u);
  EXPECT_EQ(regions[1], (PixelRegion{2, 3, 8, 3}));
  EXPECT_TRUE(regions[2].empty());
}

// Draws each segment on a cleared surface first, then all of them without a clear between, and
// expects the union of the single pictures. The last point lies left of the surface, so a chained
// segment that gets clipped is covered too.
TEST_F(PictureBoxLine, AChainedSegmentSetsThePixelsItSetsAlone) {
  const std::vector<std::array<float, 2>> points{{3, 88}, {47.3f, 2.2f}, {101, 60.4f}, {149.99f, 0.01f}, {-10, 40}};
  std::vector<Pixels> alone;
  for (std::size_t i = 1; i < points.size(); ++i) {
    pic.cls();
    pic.line(points[i - 1][0], points[i - 1][1], points[i][0], points[i][1]);
    alone.push_back(drawn());
  }
  pic.cls();
  Pixels together, expected;
  for (std::size_t i = 1; i < points.size(); ++i) {
    pic.line(points[i - 1][0], points[i - 1][1], points[i][0], points[i][1]);
    // alone[i - 1] is the segment from point i - 1 to point i; the set absorbs the pixel that
    // neighbouring segments share.
    expected.insert(alone[i - 1].begin(), alone[i - 1].end());
  }
  EXPECT_EQ(drawn(), expected);
}

// The walk between two pixels as the classic integer form of Bresenham's algorithm takes it.
Pixels bresenham(int x, int y, int xEnd, int yEnd) {
  Pixels set;
  // dy is kept negative, so one error term can serve both axes: a step in x adds dy, a step in y
  // adds dx.
  const int dx = std::abs(xEnd - x), dy = -std::abs(yEnd - y);
  const int sx = x < xEnd ? 1 : -1, sy = y < yEnd ? 1 : -1;
  // From (0, 0) to (2, 1): dx = 2, dy = -1, error = 1. Twice that is 2, which passes both tests,
  // so the walk goes to (1, 1) with error 2. Then 4 passes only the first, and it goes to (2, 1)
  // and ends.
  for (int error = dx + dy;;) {
    // Set before the end is tested, so a walk from a pixel to itself still gives that one pixel.
    set.insert({x, y});
    if (x == xEnd && y == yEnd) return set;
    // Taken once for both tests; the second must not see the error already changed by the step in
    // x.
    const int twice = 2 * error;
    if (twice >= dy) error += dy, x += sx;
    if (twice <= dx) error += dx, y += sy;
  }
}

TEST_F(PictureBoxLine, EverySegmentBetweenPixelsWalksAsBresenhamInEveryDirection) {
  // Corners, edges and inner points, each end at a different place inside its pixel; every
  // ordered pair of them, so every octant, steep and shallow, forwards and back.
  const std::vector<std::array<float, 2>> ends{{0, 0},  {149.99f, 0}, {0, 89.99f},  {149.99f, 89.99f}, {22.5f, 50},
                                               {80, 7}, {100, 70},    {149, 44.9f}, {60.1f, 89.9f},    {1, 30}};
  for (const auto& from : ends)
    for (const auto& to : ends) {
      pic.cls();
      pic.line(from[0], from[1], to[0], to[1]);
      // The casts truncate, which equals rounding down only because no end is negative. 149.99 /
      // 15 gives column 9, the last one.
      EXPECT_EQ(drawn(), bresenham(static_cast<int>(from[0] / 15), static_cast<int>(from[1] / 15),
                                   static_cast<int>(to[0] / 15), static_cast<int>(to[1] / 15)))
          << from[0] << ',' << from[1] << " to " << to[0] << ',' << to[1];
    }
}

TEST_F(PictureBoxLine, ANonFiniteEndIsAnOverflow) {
  try {
    pic.line(0, 0, std::numeric_limits<float>::infinity(), 0);
    FAIL() << "no error";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.number(), 6);
  }
  // The start (0, 0) is on the surface, so this shows that the error comes before a single pixel
  // is set.
  EXPECT_TRUE(drawn().empty());
}

}  // namespace
}  // namespace tessil::platform

namespace tessil::platform {
namespace {

// One step of a drawing on a picture box.
struct Step {
  enum Kind { kLine, kColor, kClear, kResize, kAutoRedraw, kRead } kind;
  // A colour passes through a float unchanged as long as it is at most 0xFFFFFF, because a float
  // holds every integer up to 2^24 exactly.
  float a = 0, b = 0, c = 0, d = 0;  // line ends; colour in a; new size in a, b; on/off in a
};

Step line(float x1, float y1, float x2, float y2) { return {Step::kLine, x1, y1, x2, y2}; }
Step color(OleColor c) { return {Step::kColor, static_cast<float>(c)}; }
Step clear() { return {Step::kClear}; }
Step resize(float width, float height) { return {Step::kResize, width, height}; }
Step autoRedraw(bool on) { return {Step::kAutoRedraw, on ? 1.f : 0.f}; }
Step read() { return {Step::kRead}; }

// The pixels a drawing leaves, with the image read after every step (`eager`), so every
// segment reaches the pixels before the next step, or only where the drawing reads it.
// Each read's pixels are kept too, so a read in the middle is checked as well.
std::vector<std::vector<Rgb>> draw(const std::vector<Step>& steps, bool eager) {
  // Size and colours must match the state model() starts from, or the two could not be compared.
  PictureBox pic("grafico");
  pic.setWidth(150);
  pic.setHeight(90);
  pic.setBackColor(0xFFFFFF);
  pic.setForeColor(0x000000);
  std::vector<std::vector<Rgb>> reads;
  for (const Step& step : steps) {
    switch (step.kind) {
      case Step::kLine:
        pic.line(step.a, step.b, step.c, step.d);
        break;
      case Step::kColor:
        pic.setForeColor(static_cast<OleColor>(step.a));
        break;
      case Step::kClear:
        pic.cls();
        break;
      case Step::kResize:
        pic.setWidth(step.a), pic.setHeight(step.b);
        break;
      case Step::kAutoRedraw:
        pic.setAutoRedraw(step.a != 0);
        break;
      case Step::kRead:
        reads.push_back(pic.image().pixels());
        // Skips the eager read below, as this step has just read the whole image.
        continue;
    }
    if (eager) (void)pic.image().pixel(0, 0);
  }
  // A copy holds what the image holds.
  const Bitmap copy = pic.image();
  // The copy is made and read before the original's own buffer is, so every drawing ends in two
  // entries; model() adds its last picture twice to match.
  reads.push_back(copy.pixels());
  reads.push_back(pic.image().pixels());
  return reads;
}

// The same drawing as an independent model paints it: whole pixels, each segment inside
// the surface walked as Bresenham's classic integer walk between the pixels of its ends.
std::vector<std::vector<Rgb>> model(const std::vector<Step>& steps) {
  int width = 10, height = 6;
  Rgb back{255, 255, 255}, fore{0, 0, 0};
  bool persistent = true;
  std::vector<Rgb> pixels(static_cast<std::size_t>(width * height), back);
  std::vector<std::vector<Rgb>> reads;
  for (const Step& step : steps) {
    switch (step.kind) {
      case Step::kLine:
        // Every end must lie inside the surface: this walk does not clip, and a pixel outside
        // would index the wrong element or run past the vector.
        if (persistent)
          for (const auto& [x, y] : bresenham(static_cast<int>(step.a / 15), static_cast<int>(step.b / 15),
                                              static_cast<int>(step.c / 15), static_cast<int>(step.d / 15)))
            pixels[static_cast<std::size_t>(y * width + x)] = fore;
        break;
      case Step::kColor:
        fore = resolveColor(static_cast<OleColor>(step.a));
        break;
      case Step::kClear:
        // Clears even while persistent drawing is off, and leaves size and colours as they are.
        std::fill(pixels.begin(), pixels.end(), back);
        break;
      case Step::kResize: {
        const int newWidth = twipsToPixels(step.a), newHeight = twipsToPixels(step.b);
        // Starts out as background, so whatever the old picture does not cover is blank. A width
        // of 0 gives an empty vector, and growing back afterwards restores nothing.
        std::vector<Rgb> resized(static_cast<std::size_t>(newWidth * newHeight), back);
        for (int y = 0; y < std::min(height, newHeight); ++y)
          for (int x = 0; x < std::min(width, newWidth); ++x)
            resized[static_cast<std::size_t>(y * newWidth + x)] = pixels[static_cast<std::size_t>(y * width + x)];
        // Width and height change only now, because the copy above still needs the old width to
        // find its source rows.
        pixels = std::move(resized), width = newWidth, height = newHeight;
        break;
      }
      case Step::kAutoRedraw:
        persistent = step.a != 0;
        break;
      case Step::kRead:
        reads.push_back(pixels);
        break;
    }
  }
  reads.push_back(pixels);
  reads.push_back(pixels);
  return reads;
}

struct Drawing {
  const char* name;
  std::vector<Step> steps;
  // When false, only the eager and deferred pictures are compared with each other.
  bool inside;  // every segment lies inside the surface, so the model can paint it
  friend void PrintTo(const Drawing& d, std::ostream* out) { *out << d.name; }
};

class PictureBoxDrawings : public ::testing::TestWithParam<Drawing> {};

// Compares every picture read on the way as well as the final two, so a segment written too late
// or in the wrong colour shows even if later steps cover it.
TEST_P(PictureBoxDrawings, PixelsAreThoseOfSegmentsWalkedAsTheyAreDrawn) {
  const Drawing& drawing = GetParam();
  const auto deferred = draw(drawing.steps, false);
  EXPECT_EQ(deferred, draw(drawing.steps, true));
  if (drawing.inside) {
    EXPECT_EQ(deferred, model(drawing.steps));
  }
}

// In "ADenseCurveOverOnePixel" the first three segments stay within pixel (1, 1), as 20 to 29 all
// give 1 when divided by 15. "ShrunkBetween" goes down to 6 x 4 pixels and "GrownBetween" up to 20
// x 10, with later lines using the new size. In "PersistentDrawingOffBetween" the middle line must
// leave no pixel.
INSTANTIATE_TEST_SUITE_P(
    Cases, PictureBoxDrawings,
    ::testing::Values(
        Drawing{"APolyline",
                {line(3, 88, 47.3f, 2.2f), line(47.3f, 2.2f, 101, 60.4f), line(101, 60.4f, 149.99f, 0.01f)},
                true},
        Drawing{"ADenseCurveOverOnePixel",
                {line(20, 20, 21, 22), line(21, 22, 22, 21), line(22, 21, 29, 29), line(29, 29, 31, 40),
                 line(31, 40, 50, 80)},
                true},
        Drawing{"SegmentsApartAndBackAgain",
                {line(0, 0, 149, 89), line(149, 0, 0, 89), line(0, 0, 149, 89), line(75, 0, 75, 89)},
                true},
        Drawing{"ColoursChangingMidCurve",
                {line(0, 45, 60, 45), color(0x0000FF), line(60, 45, 120, 10), color(0x00FF00), line(120, 10, 149, 89),
                 color(0x0000FF), line(149, 89, 0, 0)},
                true},
        Drawing{
            "ReadInTheMiddle", {line(0, 0, 149, 89), read(), line(149, 0, 0, 89), read(), line(0, 45, 149, 45)}, true},
        Drawing{"ClearedBetween", {line(0, 0, 149, 89), clear(), line(149, 0, 0, 89)}, true},
        Drawing{"ClearedAfterARead",
                {line(0, 0, 149, 89), read(), line(0, 30, 149, 30), clear(), line(60, 0, 60, 89)},
                true},
        Drawing{"ShrunkBetween", {line(0, 0, 149, 89), line(0, 80, 149, 10), resize(90, 60), line(0, 59, 89, 0)}, true},
        Drawing{
            "GrownBetween", {line(0, 0, 149, 89), resize(300, 150), line(149, 89, 299, 0), line(299, 0, 0, 149)}, true},
        Drawing{"ShrunkToNothingAndGrown",
                {line(0, 0, 149, 89), resize(0, 90), resize(150, 90), line(0, 89, 149, 0)},
                true},
        Drawing{"PersistentDrawingOffBetween",
                {line(0, 0, 149, 89), autoRedraw(false), line(149, 0, 0, 89), autoRedraw(true), line(0, 45, 149, 45)},
                true},
        Drawing{"LeavingTheSurface",
                {line(-300, 45, 450, 45), line(450, 45, 75, -1000), line(75, -1000, 75, 89), line(75, 89, 1e6f, 1e6f),
                 line(-30, 0, -1, 80), line(-1, 80, 149, 40)},
                false},
        Drawing{"LeavingTheSurfaceAcrossAResize",
                {line(-300, 10, 450, 80), resize(90, 120), line(-10, 119, 100, -5), read(), line(0, 0, 500, 500)},
                false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessil::platform
