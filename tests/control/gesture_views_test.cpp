// The views the toolkits' gestures lead to: keys and the wheel through zoom and pan, the
// rubber band's rectangle, and the view a gesture starts from on a specified and a planned
// chart.
#include "control/gesture_views.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "control/curvetta_control.h"
#include "tests/plot/plot_test_support.h"

namespace tessil::control {
namespace {

const GestureSurface kSurface{400, 200};
const ChartView kView{0, 100, -10, 10};

TEST(GestureViews, KeysZoomAroundTheCentreAndPanATenthOfTheSurface) {
  struct Case {
    ViewKey key;
    ChartView expected;
  };
  const Case cases[] = {
      {ViewKey::ZoomIn, zoomView(kView, kKeyZoomStep, 200, 100, kSurface, ZoomAxes::Both)},
      {ViewKey::ZoomOut, zoomView(kView, 1 / kKeyZoomStep, 200, 100, kSurface, ZoomAxes::Both)},
      {ViewKey::Left, {-10, 90, -10, 10}},
      {ViewKey::Right, {10, 110, -10, 10}},
      {ViewKey::Up, {0, 100, -8, 12}},
      {ViewKey::Down, {0, 100, -12, 8}},
  };
  for (const Case& c : cases) {
    const ChartView moved = keyView(kView, c.key, kSurface);
    EXPECT_DOUBLE_EQ(moved.minX, c.expected.minX) << static_cast<int>(c.key);
    EXPECT_DOUBLE_EQ(moved.maxX, c.expected.maxX) << static_cast<int>(c.key);
    EXPECT_DOUBLE_EQ(moved.minY, c.expected.minY) << static_cast<int>(c.key);
    EXPECT_DOUBLE_EQ(moved.maxY, c.expected.maxY) << static_cast<int>(c.key);
  }
  // In then out comes back.
  const ChartView back = keyView(keyView(kView, ViewKey::ZoomIn, kSurface), ViewKey::ZoomOut, kSurface);
  EXPECT_NEAR(back.minX, kView.minX, 1e-12);
  EXPECT_NEAR(back.maxY, kView.maxY, 1e-12);
}

TEST(GestureViews, WheelNotchesCompoundAndModifiersChooseTheAxes) {
  EXPECT_EQ(wheelAxes(false, false), ZoomAxes::X);
  EXPECT_EQ(wheelAxes(true, false), ZoomAxes::Y);
  EXPECT_EQ(wheelAxes(false, true), ZoomAxes::Both);
  EXPECT_EQ(wheelAxes(true, true), ZoomAxes::Both);
  // Three notches at once are three notches one by one: a coalesced run zooms as far.
  ChartView stepped = kView;
  for (int i = 0; i < 3; ++i) stepped = wheelView(stepped, 1, 100, 50, kSurface, ZoomAxes::X);
  const ChartView once = wheelView(kView, 3, 100, 50, kSurface, ZoomAxes::X);
  EXPECT_NEAR(once.minX, stepped.minX, 1e-9);
  EXPECT_NEAR(once.maxX, stepped.maxX, 1e-9);
  EXPECT_EQ(once.minY, kView.minY);
  // Towards the user zooms out, as far as away zoomed in.
  const ChartView out = wheelView(once, -3, 100, 50, kSurface, ZoomAxes::X);
  EXPECT_NEAR(out.minX, kView.minX, 1e-9);
  EXPECT_NEAR(out.maxX, kView.maxX, 1e-9);
}

TEST(GestureViews, ABandZoomsToItsRectangleInEitherDirection) {
  const ChartView expected{25, 50, 0, 5};  // pixels 100..200 across, 50..100 down
  for (const auto& [x1, y1, x2, y2] : {std::array{100.0, 50.0, 200.0, 100.0}, std::array{200.0, 100.0, 100.0, 50.0}}) {
    const auto band = bandView(kView, x1, y1, x2, y2, kSurface);
    ASSERT_TRUE(band);
    EXPECT_EQ(*band, expected);
  }
  // Held to the surface's edges; a click or a sliver is no band.
  EXPECT_EQ(bandView(kView, -50, -50, 200, 100, kSurface), (ChartView{0, 50, 0, 10}));
  EXPECT_FALSE(bandView(kView, 100, 50, 101, 150, kSurface));
  EXPECT_FALSE(bandView(kView, 100, 50, 300, 52, kSurface));
  EXPECT_FALSE(bandView(kView, std::nan(""), 50, 300, 100, kSurface));
  // On a log axis the band's edges are read in decades.
  const GestureSurface log{400, 200, true};
  const auto decades = bandView({1, 1e4, 0, 1}, 100, 0, 300, 200, log);
  ASSERT_TRUE(decades);
  EXPECT_NEAR(decades->minX, 10, 1e-9);
  EXPECT_NEAR(decades->maxX, 1000, 1e-9);
}

TEST(GestureViews, AGestureStartsFromTheViewTheChartShows) {
  Curvetta chart;
  chart.resize(6495, 4710);
  chart.show();
  chart.drawLinear(testing::pointTable({0, 10, 20}, {1, 5, 3}), 1);
  // Drawn as specified: the extents the renderer mapped, the headroom on top.
  EXPECT_EQ(gestureStartView(chart), (ChartView{0, 20, 1, 15}));
  chart.setView(2, 8, 0, 4);
  EXPECT_EQ(gestureStartView(chart), (ChartView{2, 8, 0, 4}));
  chart.autoView();
  EXPECT_EQ(gestureStartView(chart), (ChartView{0, 20, 1, 15}));
  const GestureSurface surface = gestureSurface(chart);
  EXPECT_EQ(surface.pixelWidth, chart.grafico().image().width());
  EXPECT_EQ(surface.pixelHeight, chart.grafico().image().height());
  EXPECT_FALSE(surface.logX);
  chart.setYScale(1);
  EXPECT_TRUE(gestureSurface(chart).logY);
  chart.setYScale(0);
  // A polynomial drawn as specified maps its interval, and stores no extents to go by.
  chart.clearSeries();
  chart.drawPolynomial(testing::coefficients({0, 0, 1}), -2, 2, 0.5, 2);
  EXPECT_EQ(gestureStartView(chart), (ChartView{-2, 2, 0, 14}));
}

}  // namespace
}  // namespace tessil::control
