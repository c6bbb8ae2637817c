// The polynomial renderer: the interval's scale, the order of segments, and its failures.
#include "plot/plot_polynomial.h"

#include <gtest/gtest.h>

#include <limits>

#include "tests/plot/plot_test_support.h"

namespace tessil::plot::funciones_graficas {
namespace {

using platform::DoubleArray;
using testing::errorOf;
using testing::pointTable;
using testing::Segment;

// Draws sampled curves on a 4000 x 2000 surface and checks the recorded segments and the order of
// the surface notices. The fixture's draw turns a call into its error number, 0 meaning success,
// and takes the point count from the upper bound of the samples' second dimension. The interval
// cases reuse the fixture with parameters, and the remaining tests cover clearing, single points
// and failures part way through. Since the surface is cleared before the scales are computed, an
// error there still leaves one cls behind.
class PlotPolynomial : public ::testing::Test {
 protected:
  PlotPolynomial() {
    pic.setWidth(4000);
    pic.setHeight(2000);
    pic.setObserver(&recorder);
  }

  // The y bounds go low then high, but the x bounds high then low; swapping the last two would
  // mirror the scale's sign.
  int32_t draw(const DoubleArray& samples, double yLow, double yHigh, double xHigh, double xLow) {
    const auto count = static_cast<int16_t>(samples.upperBound(2));
    return errorOf([&] { plotPolynomial(samples, pic, count, yLow, yHigh, xHigh, xLow); });
  }

  platform::PictureBox pic{"grafico"};
  testing::SurfaceRecorder recorder;
};

struct IntervalCase {
  const char* name;
  double xLow, xHigh;
  std::vector<double> xs, ys;
  std::vector<Segment> expected;
  friend void PrintTo(const IntervalCase& c, std::ostream* out) { *out << c.name; }
};

class PlotPolynomialInterval : public PlotPolynomial, public ::testing::WithParamInterface<IntervalCase> {};

TEST_P(PlotPolynomialInterval, PlacesTheSegmentEndsInSinglePrecision) {
  const auto& c = GetParam();
  ASSERT_EQ(draw(pointTable(c.xs, c.ys), 0, 20, c.xHigh, c.xLow), 0);
  EXPECT_EQ(recorder.segments, c.expected);
}

// For a width of 10 the x scale is 4000 / 10 - 0.1 = 399.9, so the far end lands on 3999. With 20
// units of y over 2000, y = 0 lies 0.1 unit above the bottom, at 1990. The wide interval has a
// scale of 0.08, from which 0.1 would leave a negative number; it loses 1 % instead, and 0.0792 x
// 50000 = 3960.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlotPolynomialInterval,
    ::testing::Values(
        IntervalCase{"ZeroToTen", 0, 10, {0, 10}, {0, 10}, {{0, 1990, 3999, 990}}},
        // The same picture for the interval shifted by 2: only the width of the interval counts.
        IntervalCase{"TwoToTwelve", 2, 12, {2, 12}, {0, 10}, {{0, 1990, 3999, 990}}},
        IntervalCase{
            "MinusFiveToFive", -5, 5, {-5, 0, 5}, {0, 0, 0}, {{0, 1990, 1999.5, 1990}, {1999.5, 1990, 3999, 1990}}},
        // The interval is the renderer's, not the samples': a last sample short of the end
        // stops short of the right edge.
        IntervalCase{"SamplesShortOfTheEnd", 0, 1, {0, 0.8999999999999999}, {0, 0}, {{0, 1990, 3599.91, 1990}}},
        IntervalCase{"WideIntervalEndsOnePercentShort", 0, 50000, {0, 50000}, {0, 10}, {{0, 1990, 3960, 990}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlotPolynomial, DrawsCountMinusOneSegmentsWithARefreshAfterEach) {
  ASSERT_EQ(draw(pointTable({0, 1, 2, 3}, {0, 1, 4, 9}), 0, 19, 3, 0), 0);
  EXPECT_EQ(recorder.events,
            (std::vector<std::string>{"cls", "line", "refresh", "line", "refresh", "line", "refresh"}));
}

TEST_F(PlotPolynomial, OnePointClearsAndDrawsNothing) {
  ASSERT_EQ(draw(pointTable({0}, {0}), 0, 10, 1, 0), 0);
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"cls"}));
}

TEST_F(PlotPolynomial, ASecondCallClearsTheFirstCurve) {
  ASSERT_EQ(draw(pointTable({0, 10}, {0, 10}), 0, 20, 10, 0), 0);
  const auto background = pic.image().pixel(0, 0);
  ASSERT_NE(pic.image().pixel(0, 132), background);  // (0, 1990 twips) lies in pixel row 132
  // The second curve is flat at 990 twips, pixel row 66, so only the clear can restore the
  // background in row 132.
  ASSERT_EQ(draw(pointTable({0, 10}, {10, 10}), 0, 20, 10, 0), 0);
  EXPECT_EQ(pic.image().pixel(0, 132), background);
  EXPECT_EQ(std::count(recorder.events.begin(), recorder.events.end(), "cls"), 2);
}

// One sample means no segment to draw, yet the x scale is still computed and divides by 2 - 2.
TEST_F(PlotPolynomial, EqualIntervalEndsDivideByZeroOnACleanSurface) {
  EXPECT_EQ(draw(pointTable({2}, {5}), 5, 15, 2, 2), 11);
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"cls"}));
}

TEST_F(PlotPolynomial, EqualYExtentsDivideByZero) {
  EXPECT_EQ(draw(pointTable({0, 1}, {1e17, 1e17}), 1e17, 1e17, 1, 0), 11);
}

// The third point scales to about 1e302, far above the largest single of about 3.4e38. The first
// segment was already drawn and is not taken back.
TEST_F(PlotPolynomial, ACoordinateBeyondSinglePrecisionLeavesTheSegmentsBeforeIt) {
  EXPECT_EQ(draw(pointTable({0, 1, 2}, {0, 0, 1e300}), 0, 20, 2, 0), 6);
  EXPECT_EQ(recorder.segments, (std::vector<Segment>{{0, 1990, 1999.9, 1990}}));
}

}  // namespace
}  // namespace tessil::plot::funciones_graficas
