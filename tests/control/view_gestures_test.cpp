// Zoom and pan as arithmetic on the view: the data under the cursor stays there, pixels
// dragged move the data as far, and a zoom past double precision stops where the pixel
// columns are still told apart.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "control/view_gestures.h"
#include "reduce/view_columns.h"

namespace tessil::control {
namespace {

const GestureSurface kSurface{400, 200};

// The x and y under a surface pixel.
double xAt(const ChartView& v, double px, const GestureSurface& s = kSurface) {
  if (s.logX) return std::pow(10, std::log10(v.minX) + (std::log10(v.maxX) - std::log10(v.minX)) * px / s.pixelWidth);
  return v.minX + (v.maxX - v.minX) * px / s.pixelWidth;
}
double yAt(const ChartView& v, double py) { return v.maxY - (v.maxY - v.minY) * py / kSurface.pixelHeight; }

TEST(ViewGestures, AZoomKeepsTheDataUnderTheCursorOnTheAxesItChanges) {
  const ChartView view{0, 100, -10, 10};
  struct Case {
    ZoomAxes axes;
    double factor;
    bool xChanges, yChanges;
  } cases[] = {{ZoomAxes::X, 2, true, false}, {ZoomAxes::Y, 2, false, true}, {ZoomAxes::Both, 0.5, true, true}};
  for (const Case& c : cases) {
    const ChartView zoomed = zoomView(view, c.factor, 100, 50, kSurface, c.axes);
    EXPECT_NEAR(xAt(zoomed, 100), xAt(view, 100), 1e-12);
    EXPECT_NEAR(yAt(zoomed, 50), yAt(view, 50), 1e-12);
    EXPECT_EQ(zoomed.maxX - zoomed.minX == 100, !c.xChanges);
    EXPECT_EQ(zoomed.maxY - zoomed.minY == 20, !c.yChanges);
    if (c.xChanges) {
      EXPECT_DOUBLE_EQ(zoomed.maxX - zoomed.minX, 100 / c.factor);
    }
  }
  // On a log axis the zoom works in decades: 1..10^4 by 2 around the middle is 10..10^3.
  const GestureSurface log{400, 200, true, false};
  const ChartView decades = zoomView({1, 1e4, 0, 1}, 2, 200, 0, log);
  EXPECT_NEAR(decades.minX, 10, 1e-9);
  EXPECT_NEAR(decades.maxX, 1000, 1e-7);
}

TEST(ViewGestures, APanMovesTheDataAsFarAsTheDrag) {
  const ChartView view{0, 100, -10, 10};
  const ChartView moved = panView(view, 40, -20, kSurface);  // right and up
  EXPECT_DOUBLE_EQ(moved.minX, -10);
  EXPECT_DOUBLE_EQ(moved.maxX, 90);
  EXPECT_DOUBLE_EQ(moved.minY, -12);
  EXPECT_DOUBLE_EQ(moved.maxY, 8);
  // Nothing that would leave the finite range, nor a gesture that is not a number.
  const ChartView huge{-1e308, 1.7e308, 0, 1};
  EXPECT_EQ(panView(huge, -300, 0, kSurface), huge);
  EXPECT_EQ(panView(view, std::nan(""), 0, kSurface), view);
  EXPECT_EQ(zoomView(view, 0, 0, 0, kSurface), view);
  EXPECT_EQ(zoomView(huge, 1e-10, 0, 0, kSurface), huge);
}

TEST(ViewGestures, AZoomPastDoublePrecisionStopsWhereEveryPixelColumnStillHoldsADouble) {
  for (const double at : {0.0, 1.0, 1e9, -3.5e15, 1e-300}) {
    SCOPED_TRACE(at);
    ChartView view{at, at + std::max(std::fabs(at), 1.0), 0, 1};
    for (int i = 0; i < 2000; ++i) view = zoomView(view, 10, 123, 0, kSurface);
    ASSERT_LT(view.minX, view.maxX);
    const ChartView again = zoomView(view, 10, 123, 0, kSurface);
    EXPECT_EQ(again.maxX - again.minX, view.maxX - view.minX);  // it stays stopped

    // Every column of the surface draws some double of the view.
    const plot::ViewColumns columns(view.minX, view.maxX, false, kSurface.pixelWidth * 15, 400);
    std::set<int32_t> hit;
    for (double x = view.minX; x < view.maxX; x = std::nextafter(x, view.maxX)) hit.insert(columns.column(x));
    for (int32_t c = 0; c < 400; ++c) EXPECT_TRUE(hit.count(c)) << "column " << c;
    // And a zoom out from there comes back.
    EXPECT_GT(zoomView(view, 0.5, 123, 0, kSurface).maxX - zoomView(view, 0.5, 123, 0, kSurface).minX,
              view.maxX - view.minX);
  }
}

}  // namespace
}  // namespace tessil::control
