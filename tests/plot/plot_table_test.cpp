// The table renderer: where the segments land, which points it reads, and how it fails.
#include "plot/plot_table.h"

#include <gtest/gtest.h>

#include <limits>

#include "tests/plot/plot_test_support.h"

namespace tessil::plot::funciones_graficas {
namespace {

using platform::DoubleArray;
using testing::errorOf;
using testing::pointTable;
using testing::Segment;

// A surface of 4000 x 2000 twips whose notices are recorded.
class PlotTable : public ::testing::Test {
 protected:
  // Width and height are round numbers so that scales can be checked by hand: 20 units of y give
  // exactly 100 twips each.
  PlotTable() {
    pic.setWidth(4000);
    pic.setHeight(2000);
    pic.setObserver(&recorder);
  }

  // Returns 0 on success and otherwise the error number. The check for an empty result runs only
  // when plotTable returns normally. Each maximum comes before its minimum here.
  int32_t draw(const DoubleArray& tabla, double maxX, double minX, double maxY, double minY, int16_t col = 0) {
    return errorOf([&] { EXPECT_TRUE(plotTable(tabla, col, pic, maxX, minX, maxY, minY).isEmpty()); });
  }

  platform::PictureBox pic{"grafico"};
  testing::SurfaceRecorder recorder;
};

struct MappingCase {
  const char* name;
  // Listed minimum first, the reverse of draw's order, so the test passes them on crosswise.
  double minX, maxX, minY, maxY;
  std::vector<double> xs, ys;
  Segment expected;
  friend void PrintTo(const MappingCase& c, std::ostream* out) { *out << c.name; }
};

class PlotTableMapping : public PlotTable, public ::testing::WithParamInterface<MappingCase> {};

// The exact event list rules out an extra line or a missing repaint as well as a misplaced
// segment.
TEST_P(PlotTableMapping, PlacesTheSegmentEndsInSinglePrecision) {
  const auto& c = GetParam();
  ASSERT_EQ(draw(pointTable(c.xs, c.ys), c.maxX, c.minX, c.maxY, c.minY), 0);
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"cls", "line", "refresh"}));
  ASSERT_EQ(recorder.segments.size(), 1u);
  EXPECT_EQ(recorder.segments[0], c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlotTableMapping,
    ::testing::Values(
        // scaleX 399.9, scaleY 100, baseY -0.1.
        MappingCase{"ZeroToTen", 0, 10, 0, 20, {0, 10}, {0, 10}, {0, 1990, 3999, 990}},
        // scaleX 39.9: the far end falls 0.1 of the range short of the right edge.
        MappingCase{"HundredToTwoHundred", 100, 200, 0, 20, {100, 200}, {0, 10}, {0, 1990, 3990, 990}},
        MappingCase{"DecreasingXRunsRightToLeft", 0, 10, 0, 20, {10, 0}, {0, 10}, {3999, 1990, 0, 990}},
        MappingCase{
            "PointsBeyondTheExtentsArePassedOn", 0, 10, 0, 20, {-10, 20}, {-10, 30}, {-3999, 2990, 7998, -1010}},
        // A range far wider than the surface: the scale loses 1 % instead of 0.1, so the far
        // end lands 1 % inside the right edge instead of left of the surface.
        MappingCase{"WideRangeEndsOnePercentShort", 0, 50000, 0, 20, {0, 50000}, {0, 10}, {0, 1990, 3960, 990}},
        MappingCase{"ScaleOfTenStillLosesATenth", 0, 400, 0, 20, {0, 400}, {0, 10}, {0, 1990, 3960, 990}}),
    [](const auto& info) { return std::string(info.param.name); });

// The last point has the maximum y and still lands at -10, just above the surface, because the
// base lies 0.1 unit below the minimum and lifts every point by 10 twips.
TEST_F(PlotTable, JoinsThePointsInTheirOrderWithARefreshAfterEach) {
  ASSERT_EQ(draw(pointTable({0, 10, 5, 10}, {0, 10, 0, 20}), 10, 0, 20, 0), 0);
  EXPECT_EQ(recorder.events,
            (std::vector<std::string>{"cls", "line", "refresh", "line", "refresh", "line", "refresh"}));
  EXPECT_EQ(recorder.segments,
            (std::vector<Segment>{{0, 1990, 3999, 990}, {3999, 990, 1999.5, 1990}, {1999.5, 1990, 3999, -10}}));
}

// The values are listed with the row index running fastest, four rows for each point. Point 1 is
// therefore (0, 0) and point 2 is (10, 10).
TEST_F(PlotTable, ReadsOnlyRowsOneAndTwoFromPointOne) {
  // Rows 0 and 3 and point 0 hold values that would land far from (0, 1990) - (3999, 990).
  const auto tabla = testing::arrayOf({{0, 3}, {0, 2}}, {-99, -99, -99, -99, /**/ 55, 0, 0, 55, /**/ 55, 10, 10, 55});
  ASSERT_EQ(draw(tabla, 10, 0, 20, 0), 0);
  EXPECT_EQ(recorder.segments, (std::vector<Segment>{{0, 1990, 3999, 990}}));
}

TEST_F(PlotTable, ColDoesNotChangeTheDrawing) {
  const auto tabla = pointTable({0, 3, 10}, {4, 0, 10});
  ASSERT_EQ(draw(tabla, 10, 0, 20, 0, 0), 0);
  const auto first = recorder.segments;
  // Without this the second drawing's segments would be added to the first's and the comparison
  // would fail.
  recorder.clear();
  ASSERT_EQ(draw(tabla, 10, 0, 20, 0, -32768), 0);
  EXPECT_EQ(recorder.segments, first);
}

// The extents come from the caller, so a single point still has a valid scale and is no error
// here.
TEST_F(PlotTable, OnePointClearsAndDrawsNothing) {
  ASSERT_EQ(draw(pointTable({0}, {0}), 10, 0, 20, 0), 0);
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"cls"}));
}

// 32767 is the largest 16-bit value. A 16-bit counter stepped once past it would overflow, so the
// loop has to end without taking that step.
TEST_F(PlotTable, UpperBoundOfExactlyTheLargestCountDrawsEverySegmentAndEndsNormally) {
  const auto tabla = pointTable(std::vector<double>(32767, 1.0), std::vector<double>(32767, 2.0));
  ASSERT_EQ(draw(tabla, 2, 0, 20, 0), 0);
  EXPECT_EQ(recorder.segments.size(), 32766u);
  EXPECT_EQ(recorder.events.back(), "refresh");
}

struct TableFailure {
  const char* name;
  DoubleArray tabla;
  double maxX, minX, maxY, minY;
  int32_t error;
  // Tells whether the error came after the clear: true expects a single cls, false no event at
  // all.
  bool cleared;
  friend void PrintTo(const TableFailure& c, std::ostream* out) { *out << c.name; }
};

class PlotTableFailure : public PlotTable, public ::testing::WithParamInterface<TableFailure> {};

TEST_P(PlotTableFailure, RaisesTheErrorHavingDrawnNothing) {
  const auto& c = GetParam();
  EXPECT_EQ(draw(c.tabla, c.maxX, c.minX, c.maxY, c.minY), c.error);
  EXPECT_EQ(recorder.events, c.cleared ? std::vector<std::string>{"cls"} : std::vector<std::string>{});
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The upper bound of the second dimension is read before the clear, so a missing dimension or a
// bound above 32767 leaves the surface alone. It is the bound that counts, not the number of
// points: 70000 to 70001 holds only two. Rows and points are looked up after the clear, and that
// includes point 1 when the upper bound is negative. Equal extents give error 11, while NaN and
// results too large for a single give error 6.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlotTableFailure,
    ::testing::Values(
        TableFailure{"NotAllocated", DoubleArray(), 10, 0, 20, 0, 9, false},
        TableFailure{"OneDimension", testing::arrayOf({{1, 4}}, {0, 1, 2, 3}), 10, 0, 20, 0, 9, false},
        TableFailure{"UpperBoundBeyondSixteenBits", DoubleArray({{1, 2}, {1, 32768}}), 10, 0, 20, 0, 6, false},
        TableFailure{"UpperBoundFarBeyondSixteenBits", DoubleArray({{1, 2}, {70000, 70001}}), 10, 0, 20, 0, 6, false},
        TableFailure{"ThreeDimensions", DoubleArray({{1, 2}, {1, 2}, {1, 2}}), 10, 0, 20, 0, 9, true},
        TableFailure{"NoRowOne", DoubleArray({{2, 3}, {1, 2}}), 10, 0, 20, 0, 9, true},
        TableFailure{"NoRowTwo", DoubleArray({{0, 1}, {1, 2}}), 10, 0, 20, 0, 9, true},
        TableFailure{"NoPointOne", DoubleArray({{1, 2}, {2, 3}}), 10, 0, 20, 0, 9, true},
        TableFailure{"NegativeBounds", DoubleArray({{1, 2}, {-5, -1}}), 10, 0, 20, 0, 9, true},
        TableFailure{"EqualXExtents", pointTable({3, 3}, {0, 1}), 3, 3, 20, 0, 11, true},
        TableFailure{"EqualYExtents", pointTable({0, 1}, {5, 5}), 1, 0, 5, 5, 11, true},
        TableFailure{"ExtentNotANumber", pointTable({0, 1}, {0, 1}), kNaN, 0, 20, 0, 6, true},
        TableFailure{"FirstPointNotANumber", pointTable({kNaN, 1}, {0, 1}), 1, 0, 20, 0, 6, true},
        TableFailure{"CoordinateBeyondSinglePrecision", pointTable({0, 1e300}, {0, 1}), 1, 0, 20, 0, 6, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the third segment touches the infinite x. It fails before its line is reported, so the last
// event is the refresh of the second segment.
TEST_F(PlotTable, AFailingSegmentLeavesTheOnesBeforeIt) {
  EXPECT_EQ(draw(pointTable({0, 5, 10, std::numeric_limits<double>::infinity()}, {0, 10, 0, 0}), 10, 0, 20, 0), 6);
  EXPECT_EQ(recorder.segments, (std::vector<Segment>{{0, 1990, 1999.5, 990}, {1999.5, 990, 3999, 1990}}));
  EXPECT_EQ(recorder.events.back(), "refresh");
}

}  // namespace
}  // namespace tessil::plot::funciones_graficas
