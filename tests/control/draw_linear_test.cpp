// drawLinear: the extents it stores, the labels it writes, the picture, and the state each
// failure leaves.
#include <gtest/gtest.h>

#include <limits>

#include "platform/runtime/number_format.h"
#include "tests/plot/plot_test_support.h"
#include "tests/support/bmp_reader.h"
#include "tests/support/temporary_folder.h"

namespace tessil::control {
namespace {

using platform::DoubleArray;
using testing::captions;
using testing::Extents;
using testing::extentsOf;
using testing::pointTable;
using testing::Segment;

using Texts = std::vector<std::string>;

class DrawLinear : public testing::ControlTest {
 protected:
  int32_t drawLinear(const DoubleArray& tabla, int16_t col = 0) {
    return errorOfCall([&](Curvetta& c) { return c.drawLinear(tabla, col); });
  }
};

TEST_F(DrawLinear, StoresLabelsAndDrawsTheExtentsOfTheTable) {
  ASSERT_EQ(drawLinear(pointTable({0, 10, 20}, {0, 5, 2})), 0);
  EXPECT_EQ(extentsOf(control), (Extents{20, 0, 15, 0}));
  EXPECT_EQ(captions(control.ejex()), (Texts{".", "5.", "10.", "15.", "20."}));
  EXPECT_EQ(captions(control.ejey()), (Texts{".", "3.75", "7.5", "11.25", "15."}));
  // scaleX = 5520.75 / 20 - 0.1, scaleY = 3297 / 15, baseY = -0.1.
  EXPECT_EQ(recorder.segments, (std::vector<Segment>{{0, 3275.02, 2759.375, 2176.02}, {2759.375, 2176.02, 5518.75, 2835.42}}));
  EXPECT_EQ(recorder.events, (Texts{"cls", "line", "refresh", "line", "refresh"}));
}

TEST_F(DrawLinear, ExtentsAreTheTrueOnesWhateverThePointOrder) {
  ASSERT_EQ(drawLinear(pointTable({5, -3, 8, 1}, {2, 7, -1, 7})), 0);
  EXPECT_EQ(extentsOf(control), (Extents{8, -3, 17, -1}));
  // The curve follows the points in their order, doubling back.
  ASSERT_EQ(recorder.segments.size(), 3u);
  EXPECT_GT(recorder.segments[0].x1, recorder.segments[0].x2);
  EXPECT_LT(recorder.segments[1].x1, recorder.segments[1].x2);
}

TEST_F(DrawLinear, ExtentsAreReturnedUnrounded) {
  ASSERT_EQ(drawLinear(pointTable({0, 1}, {1.23456, 2})), 0);
  EXPECT_EQ(control.getMinY(), 1.23456);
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
  recorder.clear();
  ASSERT_EQ(drawLinear(tabla, 32767), 0);
  EXPECT_EQ(recorder.segments, segments);
  EXPECT_EQ(captions(control.ejex()), x);
  EXPECT_EQ(captions(control.ejey()), y);
  EXPECT_EQ(extentsOf(control), (Extents{20, 0, 15, 0}));
}

TEST_F(DrawLinear, ExactlyTheLargestPointCountIsDrawnInFullAndEndsNormally) {
  std::vector<double> xs(32767);
  for (std::size_t i = 0; i < xs.size(); ++i) xs[i] = static_cast<double>(i);
  ASSERT_EQ(drawLinear(pointTable(xs, std::vector<double>(xs.size(), 0.0))), 0);
  EXPECT_EQ(recorder.segments.size(), 32766u);
  EXPECT_EQ(extentsOf(control), (Extents{32766, 0, 10, 0}));
}

TEST_F(DrawLinear, ASavedPictureShowsAnEvenTableAsALineAHundredthAboveTheBottom) {
  control.setGraphBackColor(0xFFFFFF);
  control.setGraphForeColor(0x0000FF);
  ASSERT_EQ(drawLinear(pointTable({0, 1, 2, 3, 4}, {3, 3, 3, 3, 3})), 0);
  EXPECT_EQ(extentsOf(control), (Extents{4, 0, 13, 3}));
  testing::TemporaryFolder folder;
  const auto path = folder.file("graph.bmp");
  control.saveGraph(platform::fromUtf8(path));
  const auto image = testing::readImageFile(path);
  ASSERT_TRUE(image.has_value());
  ASSERT_EQ(image->width, 368);
  ASSERT_EQ(image->height, 220);
  // Y = 3297 - 0.1 * 3297 / 10 = 3264.03 twips, in pixel row 217; the line spans every column.
  const platform::Rgb red{255, 0, 0}, white{255, 255, 255};
  int redPixels = 0;
  for (int y = 0; y < image->height; ++y)
    for (int x = 0; x < image->width; ++x) {
      const auto expected = y == 217 ? red : white;
      if (image->at(x, y) != expected) ADD_FAILURE() << "pixel " << x << ", " << y;
      redPixels += image->at(x, y) == red;
    }
  EXPECT_EQ(redPixels, 368);
}

// The state before each failing call: the example table drawn.
const Extents kBefore{20, 0, 15, 0};
const Texts kBeforeX{".", "5.", "10.", "15.", "20."};
const Texts kBeforeY{".", "3.75", "7.5", "11.25", "15."};

struct LinearFailure {
  const char* name;
  DoubleArray tabla;
  int32_t error;
  Extents extents;
  Texts x, y;
  Texts events;  // on the surface, during the failing call
  friend void PrintTo(const LinearFailure& c, std::ostream* out) { *out << c.name; }
};

class DrawLinearFailure : public DrawLinear, public ::testing::WithParamInterface<LinearFailure> {};

TEST_P(DrawLinearFailure, LeavesWhatWasDoneBeforeTheError) {
  ASSERT_EQ(drawLinear(pointTable({0, 10, 20}, {0, 5, 2})), 0);
  recorder.clear();
  const auto& c = GetParam();
  EXPECT_EQ(drawLinear(c.tabla), c.error);
  EXPECT_EQ(extentsOf(control), c.extents);
  EXPECT_EQ(captions(control.ejex()), c.x);
  EXPECT_EQ(captions(control.ejey()), c.y);
  EXPECT_EQ(recorder.events, c.events);
}

DoubleArray countingTable(int32_t points) {
  std::vector<double> xs(static_cast<std::size_t>(points));
  for (std::size_t i = 0; i < xs.size(); ++i) xs[i] = static_cast<double>(i);
  return pointTable(xs, std::vector<double>(xs.size(), 0.0));
}

std::string tickText(double value) { return platform::toUtf8(platform::formatTickNumber(value, u'.')); }

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Cases, DrawLinearFailure,
    ::testing::Values(
        LinearFailure{"NotAllocated", DoubleArray(), 9, kBefore, kBeforeX, kBeforeY, {}},
        LinearFailure{"OneDimension", testing::arrayOf({{1, 2}}, {4, 5}), 9, kBefore, kBeforeX, kBeforeY, {}},
        LinearFailure{"ThreeDimensions", DoubleArray({{1, 2}, {1, 2}, {1, 2}}), 9, kBefore, kBeforeX, kBeforeY, {}},
        LinearFailure{"NoPointOne", DoubleArray({{1, 2}, {5, 9}}), 9, kBefore, kBeforeX, kBeforeY, {}},
        LinearFailure{"OnlyNegativePoints", DoubleArray({{1, 2}, {-9, -5}}), 9, kBefore, kBeforeX, kBeforeY, {}},
        LinearFailure{"NoXRow", DoubleArray({{1, 1}, {1, 2}}), 9, kBefore, kBeforeX, kBeforeY, {}},
        // With a y row but no x row the y extents are seeded before the error.
        LinearFailure{"YRowWithoutXRow", testing::arrayOf({{2, 3}, {1, 2}}, {7, 8, 9, 10}), 9, Extents{20, 0, 7, 7},
                      kBeforeX, kBeforeY, {}},
        LinearFailure{"SinglePoint", pointTable({4}, {7}), 11, Extents{4, 4, 17, 7}, Texts(5, "4."),
                      Texts{"7.", "9.5", "12.", "14.5", "17."}, {"cls"}},
        LinearFailure{"EqualXs", pointTable({4, 4, 4}, {7, 0, 1}), 11, Extents{4, 4, 17, 0}, Texts(5, "4."),
                      Texts{".", "4.25", "8.5", "12.75", "17."}, {"cls"}},
        // The scan covers every point; the renderer refuses the count before it clears.
        LinearFailure{"UpperBoundBeyondSixteenBits", countingTable(32768), 6, Extents{32767, 0, 10, 0},
                      Texts{".", "8191.75", "16383.5", "24575.25", "32767."}, Texts{".", "2.5", "5.", "7.5", "10."}, {}},
        // The scan stops at the first comparison that meets the bad value.
        LinearFailure{"YNotANumber", pointTable({1, 2, 3, 4}, {5, 6, kNaN, 8}), 6, Extents{2, 1, 6, 5}, kBeforeX,
                      kBeforeY, {}},
        LinearFailure{"XInfinite", pointTable({1, kInfinity, 3}, {5, 6, 7}), 6, Extents{1, 1, 6, 5}, kBeforeX, kBeforeY,
                      {}},
        // The sum of the x ends overflows at label 2, after labels 0 and 4.
        LinearFailure{"LabelSumOverflows", pointTable({1e308, 1.5e308}, {0, 1}), 6, Extents{1.5e308, 1e308, 11, 0},
                      Texts{tickText(1e308), "5.", "10.", "15.", tickText(1.5e308)}, kBeforeY, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessil::control
