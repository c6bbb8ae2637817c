// The hover: the point nearest the cursor as the view shown places it, and its readout in
// numbers or instants.
#include "control/hover_readout.h"

#include <gtest/gtest.h>

#include <cmath>

#include "control/curvetta_control.h"
#include "tests/plot/plot_test_support.h"

namespace tessil::control {
namespace {

TEST(HoverReadout, FindsThePointTheViewPlacesNearestTheCursor) {
  std::vector<ChartSeries> series(2);
  series[0] = {u"norte", std::nullopt, {0, 50, 100}, {0, 10, 0}, {}};
  series[1] = {u"", std::nullopt, {25, std::nan(""), 75}, {-10, std::nan(""), 5}, {}};
  const GestureSurface surface{200, 100};
  const HoverPoints points(series, {0, 100, -10, 10}, surface);
  const auto top = points.nearest(101, 2);
  ASSERT_TRUE(top);
  EXPECT_EQ(top->seriesName, u"norte");
  EXPECT_EQ(top->x, 50);
  EXPECT_EQ(top->px, 100);
  EXPECT_EQ(top->py, 0);
  const auto low = points.nearest(48, 95);
  ASSERT_TRUE(low);
  EXPECT_EQ(low->series, 1);
  EXPECT_EQ(low->x, 25);
  // Another view places the same points elsewhere: zoomed to 50..100, x = 75 is mid-surface.
  const HoverPoints zoomed(series, {50, 100, -10, 10}, surface);
  EXPECT_EQ(zoomed.nearest(100, 25)->x, 75);
  EXPECT_FALSE(HoverPoints({}, {0, 1, 0, 1}, surface).nearest(5, 5));
}

TEST(HoverReadout, ReadsOutNumbersOrInstantsWithTheSeriesName) {
  ChartSettings settings;
  const HoverPoint point{1.5, -0.000125, 0, 0, 0, u"sur"};
  EXPECT_EQ(readoutText(point, settings, u','), u"sur  x = 1,5  y = -0,000125");
  EXPECT_EQ(readoutText({1e21, 3, 0, 0, 0, u""}, settings, u'.'), u"x = 1e+21  y = 3");
  settings.xKind = AxisKind::Time;
  EXPECT_EQ(readoutText({1798288215.25, 3, 0, 0, 0, u""}, settings, u'.'), u"x = 2026-12-26 12:30:15.250  y = 3");
  EXPECT_EQ(readoutText({-1, 3, 0, 0, 0, u""}, settings, u'.'), u"x = 1969-12-31 23:59:59  y = 3");
}

TEST(HoverReadout, AChartRedrawnWithFewerPointsFindsNoneOfTheOldOnes) {
  Curvetta chart;
  chart.resize(6495, 4710);
  chart.show();
  chart.drawLinear(testing::pointTable({0, 10, 20}, {1, 5, 3}), 1);
  const HoverPoints points(chart);
  const auto last = points.nearest(chart.grafico().image().width() - 1, 0);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->x, 20);
  chart.drawLinear(testing::pointTable({0, 1}, {1, 2}), 1);
  EXPECT_FALSE(points.nearest(chart.grafico().image().width() - 1, 0));
}

}  // namespace
}  // namespace tessil::control
