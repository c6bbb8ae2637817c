// The hover's readout of a point in numbers or instants, and where the view places it.
#include "control/hover_readout.h"

#include <gtest/gtest.h>

namespace tessil::control {
namespace {

TEST(HoverReadout, ReadsOutNumbersOrInstantsWithTheSeriesName) {
  ChartSettings settings;
  const HoverPoint point{1.5, -0.000125, 0, 0, 0, u"sur"};
  // The separator passed in replaces the point in both numbers, and the series name goes in front;
  // an empty name, as below, leaves no gap.
  EXPECT_EQ(readoutText(point, settings, u','), u"sur  x = 1,5  y = -0,000125");
  EXPECT_EQ(readoutText({1e21, 3, 0, 0, 0, u""}, settings, u'.'), u"x = 1e+21  y = 3");
  settings.xKind = AxisKind::Time;
  // On a time axis x counts seconds from the start of 1970. Milliseconds appear here for the
  // fraction .25 and are left out below for a whole second.
  EXPECT_EQ(readoutText({1798288215.25, 3, 0, 0, 0, u""}, settings, u'.'), u"x = 2026-12-26 12:30:15.250  y = 3");
  EXPECT_EQ(readoutText({-1, 3, 0, 0, 0, u""}, settings, u'.'), u"x = 1969-12-31 23:59:59  y = 3");
}

TEST(HoverReadout, TheViewPlacesAPointOnTheSurfaceInTheAxesTerms) {
  // y grows upwards while pixels count down: (10 - 5) / 20 * 100 = 25.
  const SurfacePlace linear = placeOnSurface({0, 100, -10, 10}, {200, 100}, 25, 5);
  EXPECT_DOUBLE_EQ(linear.px, 50);
  EXPECT_DOUBLE_EQ(linear.py, 25);
  // Four decades across 400 pixels put x = 100, two decades in, at 200.
  const SurfacePlace decades = placeOnSurface({1, 1e4, 1, 100}, {400, 100, true, true}, 100, 10);
  EXPECT_DOUBLE_EQ(decades.px, 200);
  EXPECT_DOUBLE_EQ(decades.py, 50);
}

}  // namespace
}  // namespace tessil::control
