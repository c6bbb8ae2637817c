// drawPolynomial: its labels, its picture, the extents it never touches, and the state
// each failure leaves.
#include <gtest/gtest.h>

#include <limits>

#include "platform/runtime/number_format.h"
#include "tests/plot/plot_test_support.h"
#include "tests/support/saved_picture.h"

namespace tessil::control {
namespace {

using platform::DoubleArray;
using testing::captions;
using testing::coefficients;
using testing::Extents;
using testing::extentsOf;
using testing::pointTable;
using testing::Segment;

using Texts = std::vector<std::string>;

class DrawPolynomial : public testing::ControlTest {
 protected:
  // Gives the call's outcome as a number, 0 for a completed draw, so a test can check a failure
  // and then go on to look at what the control still holds.
  int32_t drawPolynomial(const DoubleArray& coef, double a, double b, double h, int16_t mx) {
    return errorOfCall([&](Curvetta& c) { return c.drawPolynomial(coef, a, b, h, mx); });
  }
};

// The polynomial is 1 + x², sampled at 0, 0.5, 1, 1.5 and 2, which gives y values of 1, 1.25, 2,
// 3.25 and 5. Five samples make four segments.
TEST_F(DrawPolynomial, LabelsTheIntervalAndTheSamplesAndDrawsEverySegment) {
  ASSERT_EQ(drawPolynomial(coefficients({1, 0, 1}), 0, 2, 0.5, 2), 0);
  EXPECT_EQ(captions(control.ejex()), (Texts{".", ".5", "1.", "1.5", "2."}));
  // The y axis runs from the lowest sample to the highest plus 10, so 1 to 15 in steps of 14 / 4 =
  // 3.5. Positions count down from the top edge: y = 1.25 lands at 3297 - (1.25 - 0.9) * 235.5 =
  // 3214.575.
  EXPECT_EQ(captions(control.ejey()), (Texts{"1.", "4.5", "8.", "11.5", "15."}));
  // scaleX = 5520.75 / 2 - 0.1, scaleY = 3297 / 14, baseY = 0.9.
  EXPECT_EQ(recorder.segments, (std::vector<Segment>{{0, 3273.45, 1380.1375, 3214.575},
                                                     {1380.1375, 3214.575, 2760.275, 3037.95},
                                                     {2760.275, 3037.95, 4140.4126, 2743.575},
                                                     {4140.4126, 2743.575, 5520.55, 2331.45}}));
  EXPECT_EQ(recorder.events.size(), 9u);
  // Still zero after a successful draw: the interval and the y range reach the labels but not the
  // stored extents.
  EXPECT_EQ(extentsOf(control), (Extents{0, 0, 0, 0}));
}

// Steps of 0.3 from 0 reach about 0.9, and the next would pass 1, so there are four samples and
// three segments. The label comes from the interval's end and not from the last sample.
TEST_F(DrawPolynomial, TheLastXLabelIsTheIntervalEndWhereTheSamplesStopShort) {
  ASSERT_EQ(drawPolynomial(coefficients({0, 1}), 0, 1, 0.3, 1), 0);
  EXPECT_EQ(captions(control.ejex())[4], "1.");
  ASSERT_EQ(recorder.segments.size(), 3u);
  // 0.8999999999999999 * (5520.75 - 0.1): a tenth of the width short of the right edge.
  EXPECT_EQ(recorder.segments.back().x2, 4968.585f);
}

TEST_F(DrawPolynomial, LeavesTheStoredExtentsOfTheLastTable) {
  // This table does store extents: the greatest x is 20, and the greatest y of 5 gets 10 of
  // headroom to make 15. Nonzero values are needed here, since zeros could not show whether a
  // polynomial had overwritten them.
  ASSERT_EQ(control.drawLinear(pointTable({0, 10, 20}, {0, 5, 2}), 0).isEmpty(), true);
  ASSERT_EQ(drawPolynomial(coefficients({1, 0, 1}), 0, 2, 0.5, 2), 0);
  EXPECT_EQ(extentsOf(control), (Extents{20, 0, 15, 0}));
  // A zero step fails with error 6, and the failing path must leave the table's extents alone just
  // as the successful one does.
  EXPECT_EQ(drawPolynomial(coefficients({1}), 0, 1, 0, 0), 6);
  EXPECT_EQ(extentsOf(control), (Extents{20, 0, 15, 0}));
}

// From 0 to 32766 in steps of 1 there are 32767 points, the largest value an int16_t holds, joined
// by 32766 segments. The OnePointTooMany case below extends the interval by one step and gets
// error 6.
TEST_F(DrawPolynomial, ExactlyTheLargestPointCountIsDrawnInFullAndEndsNormally) {
  ASSERT_EQ(drawPolynomial(coefficients({0, 1}), 0, 32766, 1, 1), 0);
  EXPECT_EQ(recorder.segments.size(), 32766u);
  // The highest sample, 32766, plus the headroom of 10.
  EXPECT_EQ(captions(control.ejey())[4], "32776.");
}

TEST_F(DrawPolynomial, ASavedPictureShowsAConstantAsALineAHundredthAboveTheBottom) {
  control.setGraphBackColor(0x000000);
  control.setGraphForeColor(0x00FF00);
  ASSERT_EQ(drawPolynomial(coefficients({3}), 0, 4, 1, 0), 0);
  EXPECT_EQ(captions(control.ejey()), (Texts{"3.", "5.5", "8.", "10.5", "13."}));
  const auto image = testing::savedPicture(control);
  ASSERT_TRUE(image.has_value());
  ASSERT_EQ(image->width, 368);
  ASSERT_EQ(image->height, 220);
  EXPECT_TRUE(testing::showsOnlyRow(*image, 217, {0, 255, 0}, {0, 0, 0}));
}

// The state before each failing call: the polynomial 1 + x² drawn over 0 to 2.
const Texts kBeforeX{".", ".5", "1.", "1.5", "2."};
const Texts kBeforeY{"1.", "4.5", "8.", "11.5", "15."};

// Formats a value as the axis labels do, so the cases with 1.7e308 need not spell out its text.
std::string tickText(double value) { return platform::toUtf8(platform::formatTickNumber(value, u'.')); }

// One failing call and the state it must leave: the error number, the captions of both axes and
// the surface's events. Captions equal to kBeforeX or kBeforeY mean the call failed before it
// reached that axis.
struct PolynomialFailure {
  const char* name;
  DoubleArray coef;
  double a, b, h;
  int16_t mx;
  int32_t error;
  Texts x, y;
  Texts events;  // on the surface, during the failing call
  // GoogleTest finds this by its name and prints the case's name instead of the raw bytes of the
  // struct.
  friend void PrintTo(const PolynomialFailure& c, std::ostream* out) { *out << c.name; }
};

class DrawPolynomialFailure : public DrawPolynomial, public ::testing::WithParamInterface<PolynomialFailure> {};

// A successful draw comes first so that every caption has a known text. A label the failing call
// never wrote can then be told from one it did.
TEST_P(DrawPolynomialFailure, LeavesWhatWasDoneBeforeTheError) {
  ASSERT_EQ(drawPolynomial(coefficients({1, 0, 1}), 0, 2, 0.5, 2), 0);
  // Drops the events of the first draw; otherwise they would be compared as if the failing call
  // had caused them.
  recorder.clear();
  const auto& c = GetParam();
  EXPECT_EQ(drawPolynomial(c.coef, c.a, c.b, c.h, c.mx), c.error);
  EXPECT_EQ(captions(control.ejex()), c.x);
  EXPECT_EQ(captions(control.ejey()), c.y);
  EXPECT_EQ(recorder.events, c.events);
  EXPECT_EQ(extentsOf(control), (Extents{0, 0, 0, 0}));
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The cases follow the order of the work: checks and sampling, x labels, the scan for the y range,
// y labels, clearing, scaling. The first eight fail before any label changes; for instance
// PowerOverflows squares 1e200, beyond the range of a double. TooFewCoefficients asks for power 3,
// which needs a fourth coefficient. ConstantNotANumber gets as far as new x labels, and
// LabelSumOverflows leaves the y labels half new, because 1.7e308 twice exceeds the largest
// double.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawPolynomialFailure,
    ::testing::Values(
        PolynomialFailure{"ZeroStep", coefficients({1}), 0, 1, 0, 0, 6, kBeforeX, kBeforeY, {}},
        PolynomialFailure{"OnePointTooMany", coefficients({1}), 0, 32767, 1, 0, 6, kBeforeX, kBeforeY, {}},
        PolynomialFailure{"StartAfterEnd", coefficients({1}), 1, 0, 0.5, 0, 9, kBeforeX, kBeforeY, {}},
        PolynomialFailure{"TooFewCoefficients", coefficients({1, 2, 3}), 0, 1, 0.5, 3, 9, kBeforeX, kBeforeY, {}},
        PolynomialFailure{"CoefficientsNotAllocated", DoubleArray(), 0, 1, 0.5, 0, 9, kBeforeX, kBeforeY, {}},
        PolynomialFailure{"OneDimensionalCoefficients",
                          testing::arrayOf({{1, 3}}, {1, 2, 3}),
                          0,
                          1,
                          0.5,
                          2,
                          9,
                          kBeforeX,
                          kBeforeY,
                          {}},
        PolynomialFailure{"PowerOverflows", coefficients({0, 0, 1}), 0, 1e200, 1e200, 2, 6, kBeforeX, kBeforeY, {}},
        PolynomialFailure{"IntervalNotANumber", coefficients({1}), kNaN, 1, 0.5, 0, 6, kBeforeX, kBeforeY, {}},
        // A lone constant is stored unchecked; the scan's first comparison meets it.
        PolynomialFailure{"ConstantNotANumber",
                          coefficients({kNaN}),
                          0,
                          1,
                          0.5,
                          0,
                          6,
                          Texts{".", ".25", ".5", ".75", "1."},
                          kBeforeY,
                          {}},
        // The sum of the y ends overflows at label 2, after labels 0 and 4.
        PolynomialFailure{"LabelSumOverflows",
                          coefficients({1.7e308}),
                          0,
                          1,
                          0.5,
                          0,
                          6,
                          Texts{".", ".25", ".5", ".75", "1."},
                          Texts{tickText(1.7e308), "4.5", "8.", "11.5", tickText(1.7e308)},
                          {}},
        // One point: every label is new, the surface is cleared and the scale divides by zero.
        PolynomialFailure{"EqualIntervalEnds",
                          coefficients({1, 0, 1}),
                          2,
                          2,
                          0.5,
                          2,
                          11,
                          Texts(5, "2."),
                          Texts{"5.", "7.5", "10.", "12.5", "15."},
                          {"cls"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessil::control
