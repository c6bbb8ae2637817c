// The chart beyond the specified members: several series, gaps, round and log ticks, the
// grid, time axes, the view and the axis titles; and that a member that fails leaves the
// chart as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "platform/recordsets/memory_recordset.h"
#include "platform/runtime/utf16.h"
#include "tests/plot/plot_test_support.h"
#include "tests/support/saved_picture.h"

namespace tessil::control {
namespace {

using platform::DoubleArray;
using platform::MemoryRecordset;
using platform::Variant;
using testing::captions;
using testing::errorOf;
using testing::pointTable;

using Texts = std::vector<std::string>;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Totals of the curve, mark and grid lines on the plot surface, by which the tests tell how much
// was drawn and in what order.
struct Drawn {
  std::size_t count = 0;
  // A colour is compared with the last one listed, so a run of one colour gives a single entry,
  // and a colour that returns after another is listed again.
  std::vector<platform::Rgb> colors;  // in the order they first appear
};

// Walks the surface's display list in drawing order, so the front colour lies under the later ones
// and the back colour belongs to what was drawn last.
Drawn drawnOn(const Curvetta& control) {
  Drawn drawn;
  for (const platform::DrawnSegment s : control.grafico().displayList().segments) {
    ++drawn.count;
    if (drawn.colors.empty() || drawn.colors.back() != s.color) drawn.colors.push_back(s.color);
  }
  return drawn;
}

// Segments hold a resolved Rgb while the control's properties take an OleColor, so an expected
// colour goes through here before it is compared.
platform::Rgb rgb(platform::OleColor color) { return platform::resolveColor(color); }

// What a failing member must leave as it was.
struct Snapshot {
  int16_t series;
  Texts x, y;
  double maxX, minX, maxY, minY;
  // The number of segments alone: one that moved or changed colour without changing the count does
  // not make two snapshots differ.
  std::size_t segments;
  int16_t tickStyle, yScale;
  // Compares the doubles exactly, with no tolerance, so a failed member has to leave the very same
  // extents; a NaN among them would make a snapshot differ even from itself.
  bool operator==(const Snapshot&) const = default;
};

int16_t count(const Curvetta& c) { return c.getSeriesCount().asInteger(); }

Snapshot snapshotOf(const Curvetta& c) {
  return {count(c),
          captions(c.ejex()),
          captions(c.ejey()),
          c.getMaxX(),
          c.getMinX(),
          c.getMaxY(),
          c.getMinY(),
          drawnOn(c).count,
          c.getTickStyle().asInteger(),
          c.getYScale().asInteger()};
}

class Chart : public testing::ControlTest {
 protected:
  // Returns the error number of the call, 0 when the series was added, so a test can expect
  // success and failure alike.
  int32_t add(const std::vector<double>& xs, const std::vector<double>& ys, const char* name = "") {
    return errorOfCall([&](Curvetta& c) { return c.addSeries(pointTable(xs, ys), platform::fromUtf8(name)); });
  }
};

// The x extents join -5 from "b" and 9 from "c", and the five fixed labels split that range of 14
// in steps of 3.5: -5, -1.5, 2, 5.5, 9. A line of n points gives n - 1 segments, hence 2 + 2 + 1.
TEST_F(Chart, SeriesAddedOverADrawingTakeThePalettesColoursAndTheUnionOfExtents) {
  control.setGraphForeColor(0x0000FF);
  ASSERT_EQ(errorOfCall([](Curvetta& c) { return c.drawLinear(pointTable({0, 1, 2}, {1, 2, 3}), 0); }), 0);
  ASSERT_EQ(add({-5, 0, 5}, {0, 8, 2}, "b"), 0);
  ASSERT_EQ(add({1, 9}, {-4, 4}, "c"), 0);
  EXPECT_EQ(count(control), 3);
  EXPECT_EQ(control.getMinX(), -5);
  EXPECT_EQ(control.getMaxX(), 9);
  EXPECT_EQ(control.getMinY(), -4);
  EXPECT_EQ(control.getMaxY(), 18);  // 8 and the headroom of 10
  EXPECT_EQ(captions(control.ejex()), (Texts{"-5.", "-1.5", "2.", "5.5", "9."}));
  const Drawn drawn = drawnOn(control);
  EXPECT_EQ(drawn.count, 2u + 2u + 1u);
  // The first series keeps the graph's fore colour; the palette begins with the second.
  EXPECT_EQ(drawn.colors, (std::vector<platform::Rgb>{rgb(0x0000FF), rgb(0xB27200), rgb(0x005ED5)}));
  EXPECT_EQ(platform::toUtf8(control.getSeriesName(1).asString()), "b");

  // A colour of its own, and the specified draw clears back to one series.
  control.setSeriesColor(2, 0x00FF00);
  EXPECT_EQ(drawnOn(control).colors.back(), rgb(0x00FF00));
  // Series are numbered from 0, so with three of them 3 is the first number past the end.
  EXPECT_EQ(errorOf([&] { control.setSeriesColor(3, 0); }), 9);
  ASSERT_EQ(errorOfCall([](Curvetta& c) { return c.drawLinear(pointTable({0, 10, 20}, {0, 5, 2}), 0); }), 0);
  EXPECT_EQ(count(control), 1);
}

// Returns a copy, so that the segments taken before a redraw can still be compared with the list
// the redraw leaves.
std::vector<platform::DrawnSegment> segmentsOf(const Curvetta& control) {
  const auto& segments = control.grafico().displayList().segments;
  return {segments.begin(), segments.end()};
}

// "a" maps x from 0 to 20 and y from 0 to 18, which is 8 and the headroom of 10. "b" fits inside,
// so the surface is not cleared and one line is added. "c" reaches x = 30, which changes the
// mapping and so moves the lines already drawn.
TEST_F(Chart, ASeriesAddedWithinTheMappingIsDrawnAloneAndOneOutsideItRedrawsEverything) {
  ASSERT_EQ(add({0, 10, 20}, {0, 8, 2}, "a"), 0);
  recorder.clear();
  ASSERT_EQ(add({5, 15}, {1, 7}, "b"), 0);
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"line", "refresh"}));
  // What the surface shows is what drawing the chart again shows.
  const std::vector<platform::DrawnSegment> added = segmentsOf(control);
  // Serves here as a call that draws the whole chart again, to set beside the result of drawing
  // "b" alone.
  control.setShowGrid(0);
  EXPECT_EQ(segmentsOf(control), added);

  recorder.clear();
  ASSERT_EQ(add({0, 30}, {0, 1}, "c"), 0);
  ASSERT_FALSE(recorder.events.empty());
  EXPECT_EQ(recorder.events.front(), "cls");
  // The recorder was cleared before "c" was added, so these are the segments of one full redraw:
  // two of "a", one of "b", one of "c".
  EXPECT_EQ(recorder.segments.size(), 2u + 1u + 1u);
  EXPECT_EQ(captions(control.ejex()), (Texts{".", "7.5", "15.", "22.5", "30."}));
}

struct SurfaceChange {
  const char* name;
  std::function<void(Curvetta&)> change;
  // Lets GoogleTest print a case by its name; it finds this friend through the argument's type.
  friend void PrintTo(const SurfaceChange& c, std::ostream* out) { *out << c.name; }
};

// Chart already brings the test base class, so the parameter comes through WithParamInterface;
// TestWithParam would bring that base a second time.
class ChangedSurface : public Chart, public ::testing::WithParamInterface<SurfaceChange> {};

// Whatever changed the surface or how the series are drawn since the chart was drawn, a
// series added within the mapping draws the whole chart again, as it stands now.
TEST_P(ChangedSurface, DrawsEverySeriesAgainUnderAnAddedOne) {
  // These are the two series that, with no change between them, end in a lone line and a refresh
  // in the test above. A "cls" here can therefore be due to nothing but the change.
  ASSERT_EQ(add({0, 10, 20}, {0, 8, 2}, "a"), 0);
  GetParam().change(control);
  // Forgets whatever the change itself drew, so the first event seen belongs to the added series.
  recorder.clear();
  ASSERT_EQ(add({5, 15}, {1, 7}, "b"), 0);
  ASSERT_FALSE(recorder.events.empty());
  EXPECT_EQ(recorder.events.front(), "cls");
  const Drawn drawn = drawnOn(control);
  // Had the new series been drawn alone on an erased surface, the count would be 1.
  EXPECT_EQ(drawn.count, 2u + 1u);
  // Asks the control for the colour as it is now, so the case that changes the fore colour expects
  // the first series in the new one.
  EXPECT_EQ(drawn.colors.front(), rgb(control.seriesColor(0)));
  const std::vector<platform::DrawnSegment> added = segmentsOf(control);
  control.setShowGrid(0);
  EXPECT_EQ(segmentsOf(control), added);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChangedSurface,
    ::testing::Values(SurfaceChange{"ForeColor", [](Curvetta& c) { c.setGraphForeColor(0x00AA00); }},
                      SurfaceChange{"BackColorErasesTheDrawing", [](Curvetta& c) { c.setGraphBackColor(0xEEEEEE); }},
                      SurfaceChange{"Resize", [](Curvetta& c) { c.resize(5000, 4000); }},
                      SurfaceChange{"DecimalSeparator", [](Curvetta& c) { c.setDecimalSeparator(u','); }}));

TEST_F(Chart, ASeriesFarOutsideANarrowViewIsRefusedWithError6AndChangesNothing) {
  ASSERT_EQ(add({0, 1}, {0, 1}), 0);
  // Seen through a view 1e-300 wide, an x of 1e300 lies 1e600 widths away, beyond the largest
  // double of about 1.8e308.
  ASSERT_EQ(errorOfCall([](Curvetta& c) { return c.setView(0, 1e-300, 0, 1e-300); }), 0);
  const Snapshot before = snapshotOf(control);
  EXPECT_EQ(add({0, 1e300}, {0, 1e300}), 6);
  EXPECT_EQ(snapshotOf(control), before);
}

// Numbers start at 1 because the first series, number 0, takes the graph's fore colour. A set
// drops duplicates, so a size of 8 means that no two of the eight are equal.
TEST_F(Chart, ThePaletteStaysDistinctAndRepeatsAfterEight) {
  std::set<platform::OleColor> seen;
  for (std::size_t i = 1; i <= 8; ++i) seen.insert(paletteColor(i));
  EXPECT_EQ(seen.size(), 8u);
  EXPECT_EQ(paletteColor(9), paletteColor(1));
}

TEST_F(Chart, TheThirtyThirdSeriesIsError6NamingTheLimitAndChangesNothing) {
  for (int i = 0; i < 32; ++i) ASSERT_EQ(add({0, 1}, {0, double(i)}), 0) << i;
  const Snapshot before = snapshotOf(control);
  // Catches the error itself, since the description is checked as well as the number.
  try {
    control.addSeries(pointTable({0, 1}, {0, 1}), u"one too many");
    FAIL() << "a 33rd series was added";
  } catch (const platform::RuntimeError& e) {
    EXPECT_EQ(e.number(), 6);
    EXPECT_NE(e.description().find("at most 32 series"), std::string::npos) << e.description();
  }
  EXPECT_EQ(snapshotOf(control), before);
}

TEST_F(Chart, ClearSeriesLeavesTheChartAsAfterCreation) {
  // Set before the clearing to show that a setting outlives it: the style is still 1 at the end,
  // although the labels are the five empty ones of a new chart.
  control.setTickStyle(1);
  ASSERT_EQ(add({0, 1, 2}, {3, 1, 2}), 0);
  ASSERT_EQ(errorOfCall([](Curvetta& c) { return c.clearSeries(); }), 0);
  EXPECT_EQ(count(control), 0);
  EXPECT_EQ(captions(control.ejex()), (Texts{".", ".", ".", ".", "."}));
  EXPECT_EQ(captions(control.ejey()), (Texts{".", ".", ".", ".", "."}));
  EXPECT_EQ(control.getMaxY(), 0);
  EXPECT_EQ(drawnOn(control).count, 0u);
  EXPECT_EQ(control.getTickStyle().asInteger(), 1);
}

// When `error` is not 0 the test stops after checking that no series was kept, so the segments and
// extents of such a case are not read.
struct GapCase {
  const char* name;
  std::vector<double> xs, ys;
  int32_t error;  // with gaps on
  std::size_t segments;
  double minX, maxX;
  friend void PrintTo(const GapCase& c, std::ostream* out) { *out << c.name; }
};

class Gaps : public testing::ControlTest, public ::testing::WithParamInterface<GapCase> {};

// Runs each case twice on one control, first with gaps off and then with them on. The count of 0
// in between shows that the refused series left nothing behind for the second attempt.
TEST_P(Gaps, BreakTheLineAndLeaveTheExtents) {
  const GapCase& c = GetParam();
  // Without gaps a NaN ends the draw as the specified members end it.
  EXPECT_EQ(errorOf([&] { control.addSeries(pointTable(c.xs, c.ys), u""); }), 6);
  EXPECT_EQ(count(control), 0);
  control.setGaps(1);
  EXPECT_EQ(errorOf([&] { control.addSeries(pointTable(c.xs, c.ys), u""); }), c.error);
  if (c.error != 0) {
    EXPECT_EQ(count(control), 0);
    return;
  }
  EXPECT_EQ(drawnOn(control).count, c.segments);
  EXPECT_EQ(control.getMinX(), c.minX);
  EXPECT_EQ(control.getMaxX(), c.maxX);
}

INSTANTIATE_TEST_SUITE_P(Cases, Gaps,
                         ::testing::Values(GapCase{"AtTheStart", {kNaN, 1, 2, 3}, {0, 1, 2, 3}, 0, 2, 1, 3},
                                           GapCase{"AtTheEnd", {0, 1, 2, 3}, {0, 1, 2, kNaN}, 0, 2, 0, 2},
                                           GapCase{"Doubled", {0, 1, 2, 3, 4, 5}, {0, 1, kNaN, kNaN, 4, 5}, 0, 2, 0, 5},
                                           GapCase{"Alone", {0, 1, 2, 3, 4}, {0, 1, kNaN, 3, 4}, 0, 2, 0, 4},
                                           GapCase{"Everywhere", {kNaN, 1, 2}, {0, kNaN, kNaN}, 94, 0, 0, 0}));

// The x field is in thousandths, so 3000 reads as 3. The NULL at 1 parts the row at 0 from the
// rest, leaving the one segment from 2 to 3; the lone row draws no line, yet its y of 1 is still
// the minimum.
TEST_F(Chart, NullsInARecordsetAreGapsWhenGapsAreOn) {
  const auto row = [](Variant x, Variant y) { return MemoryRecordset::Row{std::move(x), std::move(y)}; };
  const platform::ObjectRef records = std::make_shared<MemoryRecordset>(
      2, std::vector<MemoryRecordset::Row>{
             row(Variant::longInteger(0), Variant::real(1)), row(Variant::longInteger(1000), Variant::null()),
             row(Variant::longInteger(2000), Variant::real(3)), row(Variant::longInteger(3000), Variant::real(2))});
  EXPECT_EQ(errorOf([&] { control.addSeriesFromRecordset(records, 1, u"r"); }), 94);
  control.setGaps(1);
  ASSERT_EQ(errorOf([&] { control.addSeriesFromRecordset(records, 1, u"r"); }), 0);
  EXPECT_EQ(drawnOn(control).count, 1u);
  EXPECT_EQ(control.getMaxX(), 3);
  EXPECT_EQ(control.getMinY(), 1);
}

// With a step of 2, x from 0 to 10 has six ticks, and y from 0.5 to 7.3 widens to 0 to 8 with
// five. The style is set after the draw, so the chart already there has to be laid out again.
TEST_F(Chart, RoundTicksGrowTheLabelArraysAndDrawMarksUnderTheCurve) {
  ASSERT_EQ(errorOfCall([](Curvetta& c) { return c.drawLinear(pointTable({0, 10}, {0.5, 7.3}), 0); }), 0);
  control.setTickStyle(1);
  EXPECT_EQ(captions(control.ejex()), (Texts{"0", "2", "4", "6", "8", "10"}));
  EXPECT_EQ(captions(control.ejey()), (Texts{"0", "2", "4", "6", "8"}));
  // The y range is padded to the ticks, not by the headroom.
  EXPECT_EQ(control.getMaxY(), 7.3);
  EXPECT_EQ(control.getViewMaxY(), 8);
  EXPECT_EQ(control.xTicks().places.front(), 0);
  EXPECT_EQ(control.xTicks().places.back(), 1);
  // The labels sit on their ticks: the last x label is centred on the surface's right edge.
  const auto& last = control.ejex().item(5);
  EXPECT_NEAR(last.left() + last.width() / 2, control.grafico().left() + control.grafico().width(), 1);
  const Drawn drawn = drawnOn(control);
  ASSERT_EQ(drawn.colors.size(), 2u);
  EXPECT_EQ(drawn.colors[0], rgb(kTickMarkColor));
  // One mark for each of the 6 + 5 ticks and one segment of curve; the marks' colour comes first,
  // so the curve lies over them.
  EXPECT_EQ(drawn.count, 6u + 5u + 1u);

  control.setShowGrid(1);
  EXPECT_EQ(drawnOn(control).colors.front(), rgb(kGridColor));
  // The grid adds a line for each tick beside its mark, 22 in all, and the curve makes 23.
  EXPECT_EQ(drawnOn(control).count, 2 * (6u + 5u) + 1u);

  // Back to the specified style: five labels at the quarter points again.
  control.setTickStyle(0);
  control.setShowGrid(0);
  ASSERT_EQ(errorOfCall([](Curvetta& c) { return c.drawLinear(pointTable({0, 10}, {0, 5}), 0); }), 0);
  // The headroom is back: 5 + 10 gives 15, in quarters of 3.75.
  EXPECT_EQ(captions(control.ejey()), (Texts{".", "3.75", "7.5", "11.25", "15."}));
}

// Round ticks' y labels end against the surface, so numbers of any length line up by their
// last digits; the fixed labels are centred where they always were once the style is back.
TEST_F(Chart, RoundTicksYLabelsEndAgainstTheSurfaceAndFixedOnesAreCentredAgain) {
  ASSERT_EQ(errorOfCall([](Curvetta& c) { return c.drawLinear(pointTable({0, 10}, {0, 5}), 0); }), 0);
  struct Place {
    float left, top, width;
    platform::Alignment alignment;
    // Exact equality on purpose: going to round ticks and back must return the fixed labels to the
    // same floats, not near them.
    bool operator==(const Place&) const = default;
  };
  const auto places = [&] {
    std::vector<Place> all;
    for (int16_t i = 0; i < control.ejey().count(); ++i) {
      const auto& l = control.ejey().item(i);
      all.push_back({l.left(), l.top(), l.width(), l.alignment()});
    }
    return all;
  };
  const std::vector<Place> specified = places();
  control.setTickStyle(1);
  // Makes sure that the loop below also covers a label beyond the fixed five.
  ASSERT_GT(control.ejey().count(), 5);
  for (const Place& p : places()) {
    EXPECT_EQ(p.alignment, platform::Alignment::Right);
    EXPECT_NEAR(p.left + p.width, control.grafico().left() - 75, 1);
  }
  control.setTickStyle(0);
  // Comparing the vectors compares their lengths too, so the labels added for round ticks must be
  // gone.
  EXPECT_EQ(places(), specified);
}

TEST_F(Chart, SettingsOutOfRangeAreError380AndChangeNothing) {
  ASSERT_EQ(add({0, 10}, {0, 5}), 0);
  const Snapshot before = snapshotOf(control);
  EXPECT_EQ(errorOf([&] { control.setTickStyle(2); }), 380);
  EXPECT_EQ(errorOf([&] { control.setXScale(-1); }), 380);
  EXPECT_EQ(errorOf([&] { control.setYScale(7); }), 380);
  EXPECT_EQ(errorOf([&] { control.setXAxisKind(2); }), 380);
  EXPECT_EQ(errorOf([&] { control.setTimeZone(u"Mars/Olympus"); }), 380);
  EXPECT_EQ(errorOf([&] { control.setYHeadroom(-1); }), 380);
  // A NaN compares false with everything, so a test for values below 0 would not catch it.
  EXPECT_EQ(errorOf([&] { control.setYHeadroom(kNaN); }), 380);
  // Each range needs its minimum below its maximum: here x is empty, and in the next call y is
  // reversed.
  EXPECT_EQ(errorOf([&] { control.setView(1, 1, 0, 2); }), 380);
  EXPECT_EQ(errorOf([&] { control.setView(0, 2, 3, -3); }), 380);
  EXPECT_EQ(snapshotOf(control), before);
  // Checked apart because the snapshot does not hold the time zone.
  EXPECT_EQ(platform::toUtf8(control.getTimeZone().asString()), "utc");
}

TEST_F(Chart, ALogScaleRefusesValuesAtOrBelowZeroWithError5AndDrawsNothing) {
  // Drawn on linear scales, where -1 and 0 are valid, so the refusal comes from the change of
  // scale. The snapshot holds the y scale, and so shows that it went back too.
  ASSERT_EQ(add({0, 1, 2}, {-1, 10, 100}), 0);
  const Snapshot before = snapshotOf(control);
  EXPECT_EQ(errorOf([&] { control.setYScale(1); }), 5);
  EXPECT_EQ(snapshotOf(control), before);
  EXPECT_EQ(errorOf([&] { control.setXScale(1); }), 5);  // x = 0
  EXPECT_EQ(snapshotOf(control), before);

  // The series with y = -1 has to go first, or setting the log scale would fail again.
  ASSERT_EQ(errorOfCall([](Curvetta& c) { return c.clearSeries(); }), 0);
  control.setTickStyle(1);
  control.setYScale(1);
  ASSERT_EQ(add({1, 2, 3}, {2, 30, 700}), 0);
  // The y range from 2 to 700 widens to whole powers of ten, 1 to 1000, and the minor ticks fall
  // between them.
  EXPECT_EQ(captions(control.ejey()), (Texts{"1", "10", "100", "1000"}));
  EXPECT_FALSE(control.yTicks().minorPlaces.empty());
}

TEST_F(Chart, ATimeAxisLabelsRoundInstantsAndRefusesYearsPast9999) {
  control.setXAxisKind(1);
  // 2027-01-03 14:30 to 15:30 UTC.
  ASSERT_EQ(add({1798986600, 1798990200}, {0, 1}), 0);
  EXPECT_EQ(captions(control.ejex()).front(), "2027-01-03 14:30");
  EXPECT_EQ(captions(control.ejex()).back(), "15:30");
  const Snapshot before = snapshotOf(control);
  // 1e12 seconds are over 31,000 years, far past the year 9999.
  EXPECT_EQ(errorOf([&] { control.addSeries(pointTable({0, 1e12}, {0, 1}), u""); }), 6);
  EXPECT_EQ(snapshotOf(control), before);
}

TEST_F(Chart, TheViewMapsAWindowAndLeavesTheExtents) {
  ASSERT_EQ(add({0, 10}, {0, 10}), 0);
  const std::size_t whole = drawnOn(control).count;
  ASSERT_EQ(errorOfCall([](Curvetta& c) { return c.setView(2, 4, 1, 3); }), 0);
  EXPECT_EQ(control.getViewMinX(), 2);
  EXPECT_EQ(control.getViewMaxY(), 3);
  EXPECT_EQ(control.getMaxX(), 10);
  EXPECT_EQ(captions(control.ejex()), (Texts{"2.", "2.5", "3.", "3.5", "4."}));
  // The segment crosses the window: cut to it, not dropped.
  EXPECT_EQ(drawnOn(control).count, whole);
  for (const platform::DrawnSegment s : control.grafico().displayList().segments) {
    // The cut may fall up to 150 units outside the surface, so the ends are held to that margin
    // and not to the edge itself.
    EXPECT_GE(std::min(s.x1, s.x2), -150);
    EXPECT_LE(std::max(s.x1, s.x2), control.grafico().scaleWidth() + 150);
  }
  ASSERT_EQ(errorOfCall([](Curvetta& c) { return c.autoView(); }), 0);
  EXPECT_EQ(control.getViewMinX(), 0);
  // The automatic view takes in the headroom: 10 + 10.
  EXPECT_EQ(control.getViewMaxY(), 20);
}

TEST_F(Chart, AxisTitlesTakeRoomInTheLayoutOnlyOnceSet) {
  control.resize(6495, 4710);
  // Measured before a title is set, as the base for what follows: the x title takes height and
  // leaves the left edge alone, then the y title moves that edge and takes width.
  const float left = control.grafico().left(), width = control.grafico().width(), height = control.grafico().height();
  control.setXAxisTitle(u"");
  EXPECT_EQ(control.grafico().height(), height);
  control.setXAxisTitle(u"tiempo (s)");
  EXPECT_LT(control.grafico().height(), height);
  EXPECT_EQ(control.grafico().left(), left);
  EXPECT_GT(control.tituloX().top(), control.ejex().item(0).top());
  control.setYAxisTitle(u"presión");
  EXPECT_GT(control.grafico().left(), left);
  EXPECT_LT(control.grafico().width(), width);
  // The title ends before the y labels begin; the 1 allows for rounding.
  EXPECT_LT(control.tituloY().left() + control.tituloY().width(), control.ejey().item(0).left() + 1);
  EXPECT_EQ(platform::toUtf8(control.getYAxisTitle().asString()), "presión");
}

TEST_F(Chart, TheSavedBitmapShowsEachSeriesAndTheGridInTheirColours) {
  control.setGraphBackColor(0xFFFFFF);
  control.setGraphForeColor(0x000000);
  control.setTickStyle(1);
  control.setShowGrid(1);
  ASSERT_EQ(add({0, 10}, {0, 10}), 0);
  ASSERT_EQ(add({0, 10}, {10, 0}), 0);
  const auto image = testing::savedPicture(control);
  ASSERT_TRUE(image);
  // Gathers the distinct colours of the picture, so a line passes if at least one pixel has
  // exactly its colour. Black is the first series and the first palette colour the second.
  std::set<std::tuple<int, int, int>> colours;
  for (const platform::Rgb p : image->pixels) colours.insert({p.red, p.green, p.blue});
  for (const platform::OleColor c : {platform::OleColor{0x000000}, paletteColor(1), kGridColor, kTickMarkColor}) {
    const platform::Rgb want = rgb(c);
    EXPECT_TRUE(colours.count({want.red, want.green, want.blue})) << std::hex << c;
  }
}

}  // namespace
}  // namespace tessil::control
