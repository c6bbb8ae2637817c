// The typed gestures: zoom and pan set the view from pixels, nearestPoint finds what is drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tessil/chart.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/test_databases.h"

namespace tessil {
namespace {

const Library kLibrary{TESSIL_LIBRARY_FILE};

// A new chart's plot surface is 368 x 220 pixels.
constexpr double kWidth = 368;
constexpr double kHeight = 220;

void expectView(const View& actual, const View& expected) {
  EXPECT_NEAR(actual.minX, expected.minX, 1e-9);
  EXPECT_NEAR(actual.maxX, expected.maxX, 1e-9);
  EXPECT_NEAR(actual.minY, expected.minY, 1e-9);
  EXPECT_NEAR(actual.maxY, expected.maxY, 1e-9);
}

int32_t errorNumberOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const Error& error) {
    return error.number();
  }
  return 0;
}

TEST(ChartGestures, ZoomAndPanSetTheViewFromThePixelsOfTheSurface) {
  struct Case {
    const char* name;
    std::function<void(Chart&)> gesture;
    View expected;
  } cases[] = {
      // The table's mapping: x 0 to 100, y 0 to 50 plus the headroom of 10.
      {"closer at the left edge",
       [](Chart& c) {
         c.zoom(2, {0, 0});
       },
       {0, 50, 0, 60}},
      {"closer at the centre",
       [](Chart& c) {
         c.zoom(2, {kWidth / 2, kHeight / 2});
       },
       {25, 75, 0, 60}},
      {"farther at the centre",
       [](Chart& c) {
         c.zoom(0.5, {kWidth / 2, 0});
       },
       {-50, 150, 0, 60}},
      {"y alone, at the bottom",
       [](Chart& c) {
         c.zoom(2, {kWidth, kHeight}, ZoomAxes::Y);
       },
       {0, 100, 0, 30}},
      {"both, at the top right",
       [](Chart& c) {
         c.zoom(4, {kWidth, 0}, ZoomAxes::Both);
       },
       {75, 100, 45, 60}},
      {"a cursor outside the surface counts as its edge",
       [](Chart& c) {
         c.zoom(2, {-500, 0});
       },
       {0, 50, 0, 60}},
      // The data follows the drag: dragged right, the view goes left.
      {"dragged right", [](Chart& c) { c.pan(kWidth / 10, 0); }, {-10, 90, 0, 60}},
      {"dragged down", [](Chart& c) { c.pan(0, kHeight / 2); }, {0, 100, 30, 90}},
      {"zoomed, then dragged left",
       [](Chart& c) {
         c.zoom(2, {0, 0}), c.pan(-kWidth, 0);
       },
       {50, 100, 0, 60}},
      // The toolkits' wheel, keys and band: a notch is 1.25, + and - 1.5 on both axes.
      {"a notch of the wheel",
       [](Chart& c) {
         c.wheel(1, {0, 0});
       },
       {0, 80, 0, 60}},
      {"the key +", [](Chart& c) { c.step(ViewStep::ZoomIn); }, {50 - 100 / 3.0, 50 + 100 / 3.0, 10, 50}},
      {"the key Left", [](Chart& c) { c.step(ViewStep::Left); }, {-10, 90, 0, 60}},
      {"a band",
       [](Chart& c) {
         c.zoomTo({276, 165}, {92, 55});
       },
       {25, 75, 15, 45}},
      {"a band of two pixels",
       [](Chart& c) {
         c.zoomTo({10, 10}, {12, 100});
       },
       {0, 100, 0, 60}},
      {"nothing for a factor of 0",
       [](Chart& c) {
         c.zoom(0, {0, 0});
       },
       {0, 100, 0, 60}},
      {"nothing for a drag of NaN", [](Chart& c) { c.pan(std::nan(""), 0); }, {0, 100, 0, 60}},
  };
  const std::vector<double> x{0, 50, 100}, y{0, 50, 20};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Chart chart{kLibrary};
    chart.drawLinear(x, y);
    ASSERT_EQ(chart.plotArea(), (PixelRect{chart.plotArea().left, chart.plotArea().top, 368, 220}));
    c.gesture(chart);
    expectView(chart.view(), c.expected);
    // The view changes what is shown, never the data's extents.
    EXPECT_EQ(chart.extents(), (Extents{100, 0, 60, 0}));
  }
}

TEST(ChartGestures, TheDrawingFollowsTheViewAndReturnsWithAutoView) {
  Chart chart{kLibrary};
  chart.addSeries(std::vector<double>{0, 10}, std::vector<double>{0, 10}, "a");
  chart.setView(View{0, 10, 0, 10});
  const Image before = chart.paint();
  chart.pan(40, 0);
  expectView(chart.view(), View{-40 * 10 / kWidth, 10 - 40 * 10 / kWidth, 0, 10});
  // The kept points are drawn again through the new view: the picture moved.
  EXPECT_NE(chart.paint().pixels, before.pixels);
  chart.pan(-40, 0);
  expectView(chart.view(), View{0, 10, 0, 10});
  EXPECT_EQ(chart.paint().pixels, before.pixels);
  chart.autoView();
  EXPECT_EQ(chart.view().maxY, 20);  // the data's extents with the headroom again
}

TEST(ChartGestures, TheViewsAGestureLeadsToAreWorkedOutWithoutShowingThem) {
  Chart chart{kLibrary}, gestured{kLibrary};
  const std::vector<double> x{0, 50, 100}, y{0, 50, 20};
  chart.drawLinear(x, y);
  gestured.drawLinear(x, y);
  const View from{10, 30, 0, 60};
  const Image before = chart.paint();
  gestured.setView(from);
  gestured.wheel(2, {100, 50}, ZoomAxes::Both);
  expectView(chart.wheeledView(from, 2, {100, 50}, ZoomAxes::Both), gestured.view());
  gestured.pan(-30, 12);
  expectView(chart.pannedView(chart.wheeledView(from, 2, {100, 50}, ZoomAxes::Both), -30, 12), gestured.view());
  expectView(chart.zoomedView(from, 2, {0, 0}), View{10, 20, 0, 60});
  expectView(chart.steppedView(from, ViewStep::Right), View{12, 32, 0, 60});
  expectView(chart.bandedView(from, {0, 0}, {184, 110}), View{10, 20, 30, 60});
  expectView(chart.bandedView(from, {0, 0}, {1, 110}), from);  // too narrow: nothing
  // The chart itself is left as it was.
  expectView(chart.view(), View{0, 100, 0, 60});
  EXPECT_EQ(chart.paint().pixels, before.pixels);
}

// A chart drawn from a reduced query is read again for the view each gesture leads to.
TEST(ChartGestures, AGestureOnAQueryChartReadsTheQueryAgainForItsView) {
  testing::TemporaryFolder folder;
  const std::string path = folder.file("lecturas.sqlite");
  std::string rows = "CREATE TABLE t (x INTEGER, y REAL); INSERT INTO t VALUES ";
  for (int i = 0; i < 5000; ++i)
    rows += (i ? ",(" : "(") + std::to_string(i * 1000) + "," + std::to_string(i % 37) + ")";
  testing::runSqliteScript(path, rows);
  const SqliteQuery query{path, "SELECT x, y FROM t", true};
  Chart chart{kLibrary}, expected{kLibrary};
  chart.drawFromRecordset(query, 1);
  chart.zoom(50, {0, 0}, ZoomAxes::X);
  ASSERT_LT(chart.view().maxX, 200);
  expected.drawFromRecordset(query, 1);
  expected.setView(chart.view());
  // Re-mapped, the rows reduced for the whole table would show only a few of the view's.
  EXPECT_EQ(chart.paint().pixels, expected.paint().pixels);
}

TEST(ChartGestures, AChartWithNothingDrawnIsLeftAsItIs) {
  Chart chart{kLibrary};
  chart.zoom(2, {10, 10}, ZoomAxes::Both);
  chart.pan(10, 10);
  expectView(chart.view(), View{0, 0, 0, 0});
  EXPECT_EQ(chart.nearestPoint(10, 10), std::nullopt);
}

TEST(ChartGestures, ZoomingPastDoublePrecisionStopsAtTheSmallestWidthThatMapsDistinctColumns) {
  Chart chart{kLibrary};
  const std::vector<double> x{1e9, 1e9 + 100}, y{0, 1};
  chart.addSeries(x, y, "far");
  for (int i = 0; i < 40; ++i) chart.zoom(10, {100, 0});
  const View stopped = chart.view();
  ASSERT_LT(stopped.minX, stopped.maxX);
  // Every pixel column still holds doubles of its own, and closer changes nothing.
  const double step = std::nextafter(stopped.maxX, INFINITY) - stopped.maxX;
  EXPECT_GE((stopped.maxX - stopped.minX) / step, kWidth);
  EXPECT_LE(stopped.maxX - stopped.minX, 1e-3);
  chart.zoom(10, {100, 0});
  EXPECT_EQ(chart.view().minX, stopped.minX);
  EXPECT_EQ(chart.view().maxX, stopped.maxX);
  chart.zoom(0.5, {100, 0});
  EXPECT_GT(chart.view().maxX - chart.view().minX, stopped.maxX - stopped.minX);
}

TEST(ChartGestures, TheNearestPointIsTheOneDrawnNearestThePixelOfAnySeries) {
  Chart chart{kLibrary};
  std::vector<double> x, up, down;
  for (int i = 0; i <= 10; ++i) {
    x.push_back(i);
    up.push_back(i);
    down.push_back(10 - i);
  }
  chart.addSeries(x, up, "sube");
  chart.addSeries(x, down, "baja");
  chart.setView(View{0, 10, 0, 10});
  const auto pixelOf = [](double px, double py) { return std::pair{px * kWidth / 10, kHeight - py * kHeight / 10}; };
  struct Case {
    double x, y;  // in data units, near a drawn point
    double foundX, foundY;
    const char* series;
    int32_t seriesIndex;
    uint32_t index;
  } cases[] = {
      {2.1, 1.9, 2, 2, "sube", 0, 2},
      {8.2, 2.2, 8, 2, "baja", 1, 8},
      {0, 10, 0, 10, "baja", 1, 0},
      // Both series pass through (5, 5): the first drawn wins.
      {5, 5, 5, 5, "sube", 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    const auto [px, py] = pixelOf(c.x, c.y);
    const std::optional<NearestPoint> found = chart.nearestPoint(px, py);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->x, c.foundX);
    EXPECT_EQ(found->y, c.foundY);
    EXPECT_EQ(found->series, c.series);
    EXPECT_EQ(found->seriesIndex, c.seriesIndex);
    EXPECT_EQ(found->index, c.index);
  }
  EXPECT_EQ(chart.readout(*chart.nearestPoint(pixelOf(2, 2).first, pixelOf(2, 2).second)), "sube  x = 2  y = 2");

  // After a zoom only the points drawn inside the surface are found, at their new places.
  chart.zoom(2, {0, kHeight}, ZoomAxes::Both);  // x 0 to 5, y 0 to 5
  const std::optional<NearestPoint> corner = chart.nearestPoint(kWidth, 0);
  ASSERT_TRUE(corner);
  EXPECT_EQ(corner->x, 5);
  EXPECT_EQ(corner->series, "sube");
  chart.pan(-4 * kWidth, 0);  // x 20 to 25: nothing there
  EXPECT_EQ(chart.nearestPoint(kWidth / 2, kHeight / 2), std::nullopt);

  EXPECT_EQ(errorNumberOf([&] { (void)chart.nearestPoint(std::nan(""), 0); }), 380);
  EXPECT_EQ(errorNumberOf([&] { (void)chart.nearestPoint(0, INFINITY); }), 380);
}

// A table drawn as specified is placed by the renderers' own mapping, whose far end falls a
// little short of the right edge; the point found is the one drawn there.
TEST(ChartGestures, TheNearestPointOfASpecifiedDrawingIsWhereItsRendererDrewIt) {
  Chart chart{kLibrary};
  const std::vector<double> x{0, 10, 20}, y{0, 5, 2};
  chart.drawLinear(x, y);
  expectView(chart.view(), View{0, 20, 0, 15});
  // x 10 at (10 - 0) * (5520 / 20 - 0.1) twips, y 5 at 3300 - (5 + 0.1) * 3300 / 15.
  const std::optional<NearestPoint> middle = chart.nearestPoint(2759.0 / 15, 2178.0 / 15);
  ASSERT_TRUE(middle);
  EXPECT_EQ(middle->index, 1u);
  EXPECT_EQ(middle->series, "");
  EXPECT_EQ(chart.nearestPoint(kWidth, kHeight)->index, 2u);
  chart.clearSeries();
  EXPECT_EQ(chart.nearestPoint(kWidth, kHeight), std::nullopt);
}

}  // namespace
}  // namespace tessil
