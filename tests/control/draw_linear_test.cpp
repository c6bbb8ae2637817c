// drawLinear: the extents it stores, the labels it writes and the picture; the state each
// failure leaves is in the hardening table of the drawing members.
#include <gtest/gtest.h>

#include "tests/plot/plot_test_support.h"
#include "tests/support/saved_picture.h"

namespace tessil::control {
namespace {

using platform::DoubleArray;
using testing::captions;
using testing::Extents;
using testing::extentsOf;
using testing::pointTable;
using testing::Segment;

using Texts = std::vector<std::string>;

// Draws small point tables through drawLinear and checks the stored extents, the axis captions,
// the recorded surface events and, in the last test, the pixels of a saved picture. Each test
// first requires error 0, so the later checks read the state of a finished draw. Extents are
// listed as max x, min x, max y, min y, and max y is the largest y plus 10.
class DrawLinear : public testing::ControlTest {
 protected:
  int32_t drawLinear(const DoubleArray& tabla, int16_t col = 0) {
    return errorOfCall([&](Curvetta& c) { return c.drawLinear(tabla, col); });
  }
};

TEST_F(DrawLinear, StoresLabelsAndDrawsTheExtentsOfTheTable) {
  // The largest y is 5, so max y is 15 and the y captions step by 15 / 4 = 3.75.
  ASSERT_EQ(drawLinear(pointTable({0, 10, 20}, {0, 5, 2})), 0);
  EXPECT_EQ(extentsOf(control), (Extents{20, 0, 15, 0}));
  EXPECT_EQ(captions(control.ejex()), (Texts{".", "5.", "10.", "15.", "20."}));
  EXPECT_EQ(captions(control.ejey()), (Texts{".", "3.75", "7.5", "11.25", "15."}));
  // scaleX = 5520.75 / 20 - 0.1, scaleY = 3297 / 15, baseY = -0.1.
  EXPECT_EQ(recorder.segments,
            (std::vector<Segment>{{0, 3275.02, 2759.375, 2176.02}, {2759.375, 2176.02, 5518.75, 2835.42}}));
  // One clear comes first, then a refresh after each segment.
  EXPECT_EQ(recorder.events, (Texts{"cls", "line", "refresh", "line", "refresh"}));
}

TEST_F(DrawLinear, ExtentsAreTheTrueOnesWhateverThePointOrder) {
  ASSERT_EQ(drawLinear(pointTable({5, -3, 8, 1}, {2, 7, -1, 7})), 0);
  EXPECT_EQ(extentsOf(control), (Extents{8, -3, 17, -1}));
  // The curve follows the points in their order, doubling back.
  ASSERT_EQ(recorder.segments.size(), 3u);
  // From x 5 to -3 the segment runs left; from -3 to 8 it runs right.
  EXPECT_GT(recorder.segments[0].x1, recorder.segments[0].x2);
  EXPECT_LT(recorder.segments[1].x1, recorder.segments[1].x2);
}

TEST_F(DrawLinear, ExtentsAreReturnedUnrounded) {
  ASSERT_EQ(drawLinear(pointTable({0, 1}, {1.23456, 2})), 0);
  EXPECT_EQ(control.getMinY(), 1.23456);
  // Only the caption is rounded to three decimals; the getter keeps the full value.
  EXPECT_EQ(captions(control.ejey())[0], "1.235");
}

TEST_F(DrawLinear, PointsNumberedBelowOneTakeNoPart) {
  // Points -1 and 0 lie far outside the extents of points 1 to 3.
  ASSERT_EQ(drawLinear(pointTable({-100, 100, 0, 10, 20}, {-100, 100, 0, 5, 2}, -1)), 0);
  EXPECT_EQ(extentsOf(control), (Extents{20, 0, 15, 0}));
  EXPECT_EQ(recorder.segments.size(), 2u);
}

TEST_F(DrawLinear, ColChangesNothing) {
  const auto tabla = pointTable({0, 10, 20}, {0, 5, 2});
  ASSERT_EQ(drawLinear(tabla, 0), 0);
  const auto segments = recorder.segments;
  const auto x = captions(control.ejex()), y = captions(control.ejey());
  // Without this the second draw's segments would be added to the first's and the comparison would
  // fail.
  recorder.clear();
  ASSERT_EQ(drawLinear(tabla, 32767), 0);
  EXPECT_EQ(recorder.segments, segments);
  EXPECT_EQ(captions(control.ejex()), x);
  EXPECT_EQ(captions(control.ejey()), y);
  EXPECT_EQ(extentsOf(control), (Extents{20, 0, 15, 0}));
}

TEST_F(DrawLinear, ExactlyTheLargestPointCountIsDrawnInFullAndEndsNormally) {
  // 32767 is the largest int16_t; n points give n - 1 segments.
  std::vector<double> xs(32767);
  for (std::size_t i = 0; i < xs.size(); ++i) xs[i] = static_cast<double>(i);
  ASSERT_EQ(drawLinear(pointTable(xs, std::vector<double>(xs.size(), 0.0))), 0);
  EXPECT_EQ(recorder.segments.size(), 32766u);
  EXPECT_EQ(extentsOf(control), (Extents{32766, 0, 10, 0}));
}

TEST_F(DrawLinear, ASavedPictureShowsAnEvenTableAsALineAHundredthAboveTheBottom) {
  control.setGraphBackColor(0xFFFFFF);
  // Colours hold red in the low byte, so 0x0000FF is the pixel {255, 0, 0}.
  control.setGraphForeColor(0x0000FF);
  // Equal y values still leave a y range of 10, from 3 to 13, so the scale has a nonzero divisor.
  ASSERT_EQ(drawLinear(pointTable({0, 1, 2, 3, 4}, {3, 3, 3, 3, 3})), 0);
  EXPECT_EQ(extentsOf(control), (Extents{4, 0, 13, 3}));
  const auto image = testing::savedPicture(control);
  ASSERT_TRUE(image.has_value());
  ASSERT_EQ(image->width, 368);
  ASSERT_EQ(image->height, 220);
  // Y = 3297 - 0.1 * 3297 / 10 = 3264.03 twips, in pixel row 217; the line spans every column.
  EXPECT_TRUE(testing::showsOnlyRow(*image, 217, {255, 0, 0}, {255, 255, 255}));
}

}  // namespace
}  // namespace tessil::control
