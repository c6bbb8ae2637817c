// The typed API against the real component library: draws, errors, refreshes, pictures.
#include "tessil/chart.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "host/hosting/library_registration.h"
#include "tessil/curvetta.h"
#include "tests/host/embedding/typed_error_of.h"
#include "tests/support/bmp_reader.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/test_databases.h"

namespace tessil {
namespace {

using testing::TemporaryFolder;

// Charts built from this constant load the library at the path the build supplies, with no look at
// the registry. The ChartRegistry tests use the other constructors, because the registry is what
// they exercise.
const Library kLibrary{TESSIL_LIBRARY_FILE};

// Runs a callable and gives back the number and description of the error it throws, as a pair.
// Tests that need just the number take `.first`.
constexpr auto errorOf = testing::typedErrorOf;

TEST(Chart, DrawsATableAndReadsItsExtentsBack) {
  TemporaryFolder folder;
  Chart chart{kLibrary};
  // Extents list the maximum before the minimum on each axis: maxX, minX, maxY, minY. View, used
  // further down, is ordered minX, maxX, minY, maxY, so the braces of one can't be copied into the
  // other.
  EXPECT_EQ(chart.extents(), (Extents{0, 0, 0, 0}));
  chart.setGraphBackColor(Color{255, 255, 255});
  chart.setGraphForeColor(Color{0, 0, 128});
  const std::vector<double> x{0, 10, 20}, y{0, 5, 2};
  chart.drawLinear(x, y);
  // The largest y drawn is 5 and the stored maximum is 15: a new chart adds a headroom of 10 above
  // the data. The minimum gets none. Many expected extents below carry the same 10.
  EXPECT_EQ(chart.extents(), (Extents{20, 0, 15, 0}));

  // saveGraph writes the plot surface alone, here 368 by 220, while a new control as a whole
  // measures 433 by 314.
  chart.saveGraph(folder.file("graph.bmp"));
  const auto graph = testing::readImageFile(folder.file("graph.bmp"));
  ASSERT_TRUE(graph);
  EXPECT_EQ(graph->width, 368);
  EXPECT_EQ(graph->height, 220);
  int navy = 0, other = 0;
  // The comparison after += yields 1 for a pixel that is not white, and the conditional picks the
  // counter it goes to. A white pixel selects `other` but adds 0, so `other` counts just the
  // pixels that are neither navy nor white.
  for (const auto& p : graph->pixels)
    (p == platform::Rgb{0, 0, 128} ? navy : other) += p != platform::Rgb{255, 255, 255};
  EXPECT_GT(navy, 300) << "the curve is drawn in the colour set";
  EXPECT_EQ(other, 0);
}

// The curve 1 + x² from 0 to 2 starts at x = 0 and climbs to y = 5, outside the first draw on both
// axes. The extents must still be those of the points (1,3) and (2,4): x from 1 to 2, y from 3 to
// 4 + 10 = 14.
TEST(Chart, PolynomialLeavesTheStoredExtents) {
  Chart chart{kLibrary};
  chart.drawLinear(std::vector<double>{1, 2}, std::vector<double>{3, 4});
  const std::vector<double> coefficients{1, 0, 1};
  chart.drawPolynomial(coefficients, 0, 2, 0.5);
  EXPECT_EQ(chart.extents(), (Extents{2, 1, 14, 3}));
}

TEST(Chart, RefreshesOncePerSegmentInsideThePlotSurface) {
  Chart chart{kLibrary};
  chart.resizePixels(600, 400);
  std::vector<double> x, y;
  for (int i = 0; i < 100; ++i) {
    x.push_back(i * 0.1);
    y.push_back(std::sin(i * 0.1));
  }
  std::vector<PixelRect> refreshes;
  chart.onRefresh([&](PixelRect r) { refreshes.push_back(r); });
  chart.drawLinear(x, y);
  // 100 points make 99 segments, and each segment gives one notice.
  ASSERT_EQ(refreshes.size(), 99u);
  const PixelRect control = chart.bounds();
  EXPECT_EQ(control, (PixelRect{0, 0, 600, 400}));
  for (const PixelRect& r : refreshes) {
    EXPECT_GT(r.width, 0);
    EXPECT_GT(r.height, 0);
    // The comparisons are strict on purpose: the plot surface lies inside the control with a
    // margin on every side, so a region that touched the control's edge would be outside the
    // surface.
    EXPECT_GT(r.left, 0);
    EXPECT_GT(r.top, 0);
    EXPECT_LT(r.left + r.width, control.width);
    EXPECT_LT(r.top + r.height, control.height);
  }
  // The curve runs left to right, so the regions do too.
  EXPECT_LT(refreshes.front().left, refreshes.back().left);

  // A handler that throws loses its notice and the draw goes on; an empty one is removed.
  int calls = 0;
  // Setting a handler replaces the one before it, so `refreshes` stops growing here. The count
  // goes up before the throw, which is why 99 calls show that the draw got through each segment
  // despite 99 exceptions.
  chart.onRefresh([&](PixelRect) {
    ++calls;
    throw std::runtime_error("the host's own failure");
  });
  chart.drawLinear(x, y);
  EXPECT_EQ(calls, 99);
  // The count must stay at 99 after the next draw, which shows that the empty handler displaced
  // the throwing one and that drawing without a handler works.
  chart.onRefresh({});
  chart.drawLinear(x, y);
  EXPECT_EQ(calls, 99);
}

// Each bad call: the error, and the extents it leaves after a first draw of (0,0) (10,5)
// (20,2), whose extents are {20, 0, 15, 0}.
struct BadCall {
  const char* name;
  std::function<void(Chart&)> call;
  int32_t number;
  // The extents left behind by the call, not a left edge. They are in the Extents order: maxX,
  // minX, maxY, minY.
  Extents left;
};

const std::vector<double> kOne{7}, kTwo{1, 2}, kThree{1, 2, 3}, kNone{};

// Most rows are refused before the chart's data is touched and keep {20, 0, 15, 0}. Two are not:
// the single point (7,7) fails after its extents are stored, as {7, 7, 17, 7} with 7 + 10 = 17,
// and the column past the last field fails after the x values are taken. A change in the order of
// the control's steps shows up in this column.
const BadCall kBadCalls[] = {
    {"spans of different lengths", [](Chart& c) { c.drawLinear(kThree, kTwo); }, 380, {20, 0, 15, 0}},
    {"empty spans", [](Chart& c) { c.drawLinear(kNone, kNone); }, 9, {20, 0, 15, 0}},
    {"one point", [](Chart& c) { c.drawLinear(kOne, kOne); }, 11, {7, 7, 17, 7}},
    {"no coefficients", [](Chart& c) { c.drawPolynomial(kNone, 0, 1, 0.1); }, 9, {20, 0, 15, 0}},
    {"a step of 0", [](Chart& c) { c.drawPolynomial(kTwo, 0, 1, 0); }, 6, {20, 0, 15, 0}},
    {"a negative size", [](Chart& c) { c.resizePixels(-1, 100); }, 380, {20, 0, 15, 0}},
    {"a size beyond 32767", [](Chart& c) { c.resizePixels(100, 40000); }, 380, {20, 0, 15, 0}},
    {"a font size beyond 16 bits", [](Chart& c) { c.setAxesFontSize(40000); }, 6, {20, 0, 15, 0}},
    {"a column past the last field",
     [](Chart& c) {
       TemporaryFolder folder;
       testing::writeSqlitePoints(folder.file("p.sqlite"), 3);
       // The query has fields 0 and 1, so column 5 can't supply a y. By then the x values of the
       // three records have been taken: the expected maxX is 2, while maxY is still the 15 of the
       // first draw.
       c.drawFromRecordset(SqliteQuery{folder.file("p.sqlite"), "SELECT x, y FROM points"}, 5);
     },
     3265,
     {2, 0, 15, 0}},
    {"a database that is not there",
     [](Chart& c) {
       c.drawFromRecordset(SqliteQuery{"/nonexistent/p.sqlite", "SELECT 1, 2"}, 1);
     },
     3146,
     {20, 0, 15, 0}},
    {"a scale beyond 4", [](Chart& c) { c.paint(9); }, 380, {20, 0, 15, 0}},
    {"a buffer whose rows are shorter than its width",
     [](Chart& c) {
       std::vector<uint32_t> pixels(100);
       // The row length is in bytes. Ten pixels of four bytes need 40, so 8 is too short, although
       // the buffer itself has room for all 100 pixels.
       c.paintInto(pixels.data(), 10, 10, 8);
     },
     380,
     {20, 0, 15, 0}},
    {"a folder that is not there", [](Chart& c) { c.saveGraph("/nonexistent/graph.bmp"); }, 76, {20, 0, 15, 0}},
};

TEST(Chart, BadCallsThrowTheirErrorAndLeaveTheControlAsTheMemberDoes) {
  for (const BadCall& bad : kBadCalls) {
    SCOPED_TRACE(bad.name);
    // Each row gets a chart of its own, drawn the same way first, so what one bad call leaves
    // behind can't change the result of the next.
    Chart chart{kLibrary};
    chart.drawLinear(std::vector<double>{0, 10, 20}, std::vector<double>{0, 5, 2});
    const auto [number, description] = errorOf([&] { bad.call(chart); });
    EXPECT_EQ(number, bad.number) << description;
    EXPECT_FALSE(description.empty());
    EXPECT_EQ(chart.extents(), bad.left);
  }
}

TEST(Chart, ErrorsCarryNumberAndDescription) {
  Chart chart{kLibrary};
  try {
    // The test catches the standard base class and then casts to Error. That holds the library to
    // an error type that a host catching just std::runtime_error also sees, with the number
    // repeated inside what().
    chart.drawLinear(kThree, kTwo);
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    const auto& typed = dynamic_cast<const Error&>(error);
    EXPECT_EQ(typed.number(), 380);
    EXPECT_EQ(typed.description(), "drawLinear needs as many x values as y values, not 3 and 2");
    EXPECT_STREQ(error.what(), "error 380: drawLinear needs as many x values as y values, not 3 and 2");
  }
  // A chart moved from holds no control.
  Chart moved = std::move(chart);
  // Reading `chart` after the move is deliberate: it must answer with an error instead of using a
  // control it no longer has. The moved-to chart still has zero extents, because its one draw was
  // refused for the unequal lengths.
  EXPECT_EQ(errorOf([&] { (void)chart.extents(); }).first, 91);
  EXPECT_EQ(moved.extents(), (Extents{}));
  // A library that can't be loaded is reported by the constructor itself, so no half-made Chart
  // ever reaches the caller.
  EXPECT_EQ(errorOf([] { Chart{Library{"/nonexistent/libtessil.so"}}; }).first, 429);
}

// The late-bound door reaches the same control: by name through invoke, and by the dual
// entries.
TEST(Chart, TheDualInterfaceIsTheSameControl) {
  Chart chart{kLibrary};
  chart.drawLinear(std::vector<double>{0, 10, 20}, std::vector<double>{0, 5, 2});
  CurvettaInterface& control = chart.curvetta();
  const char16_t* name = u"getMaxY";
  platform::DispatchId id = 0;
  // Late binding takes two steps: the name is turned into an id, then the id is invoked. Both use
  // ASSERT, since an id that was not found would make the invoke below meaningless.
  ASSERT_EQ(control.getIdsOfNames(platform::kNullGuid, &name, 1, 0, &id), platform::status::kOk);
  platform::VariantValue result{};
  platform::DispatchParameters none{nullptr, nullptr, 0, 0};
  ASSERT_EQ(
      control.invoke(id, platform::kNullGuid, 0, platform::invoke_flag::kMethod, &none, &result, nullptr, nullptr),
      platform::status::kOk);
  // The same value that extents() gives as maxY: the largest y, 5, plus the headroom of 10.
  EXPECT_EQ(result.real, 15);
  // A table through the dual entry: the chart's extents follow.
  const platform::ArrayDimension dimensions[] = {{2, 1}, {2, 1}};
  // Two dimensions of two elements each, filled with the field index running fastest: 1, 2 is the
  // first point and 3, 4 the second. So x runs from 1 to 3 and y from 2 to 4, and the expected
  // maximum is 4 + 10 = 14.
  platform::ArrayValue* tabla = platform::createDoubleArray(dimensions, 2);
  const double points[] = {1, 2, 3, 4};
  std::copy(points, points + 4, static_cast<double*>(tabla->data));
  // The field that holds y. Field 0 supplies x, the same convention as the column argument of
  // drawFromRecordset.
  int16_t col = 1;
  platform::VariantValue drawn{};
  // EXPECT and not ASSERT: a wrong status is recorded and the test carries on, so the array below
  // is still destroyed.
  EXPECT_EQ(control.drawLinear(&tabla, &col, &drawn), platform::status::kOk);
  // The array belongs to the test, which made it and passes it by address. The extents are read
  // after it is gone, so they can't depend on its memory.
  platform::destroyArray(tabla);
  EXPECT_EQ(chart.extents(), (Extents{3, 1, 14, 2}));
}

TEST(Chart, RefusesCallsFromAnotherThread) {
  TemporaryFolder folder;
  Chart chart{kLibrary};
  // Members, and what reads the element tree (the getters, the pictures), alike: the
  // wrong-thread error, never 438 "another build".
  const std::vector<std::pair<const char*, std::function<void()>>> calls{
      {"drawLinear", [&] { chart.drawLinear(kTwo, kTwo); }},
      {"title", [&] { (void)chart.title(); }},
      {"graphForeColor", [&] { (void)chart.graphForeColor(); }},
      {"savePng", [&] { chart.savePng(folder.file("other.png")); }},
      {"paint", [&] { (void)chart.paint(); }},
  };
  for (const auto& [name, call] : calls) {
    std::pair<int32_t, std::string> error;
    // errorOf runs on the other thread, so the exception is caught there; one that left the
    // thread's function would end the whole process. The join comes before `error` is read, so the
    // two threads never touch it at once.
    std::thread other([&] { error = errorOf(call); });
    other.join();
    // The wrong-thread status of COM. Error numbers are signed 32-bit values, so the constant is
    // converted before the comparison and is negative as a number.
    EXPECT_EQ(error.first, static_cast<int32_t>(0x8001010Eu)) << name << ": " << error.second;
    EXPECT_NE(error.second.find("thread other than the one that created it"), std::string::npos) << name;
  }
  // Read on the thread that made the chart, where calls still work. Zero extents show that the
  // refused drawLinear stored nothing.
  EXPECT_EQ(chart.extents(), (Extents{})) << "the control did nothing";
  EXPECT_FALSE(std::filesystem::exists(folder.file("other.png")));
}

TEST(Chart, ReadsBackWhatTheSettersSetAndTheDesignColoursAsPainted) {
  Chart chart{kLibrary};
  EXPECT_EQ(chart.graphBackColor(), (Color{255, 255, 255})) << "the system window colour, resolved";
  EXPECT_EQ(chart.graphForeColor(), (Color{0, 0, 0}));
  // The accented letter checks that text survives the trip into the control and back; plain ASCII
  // would pass even with a wrong conversion.
  chart.setTitle("Presión");
  // Each colour below uses numbers found in no other, so a setter or getter wired to the wrong
  // property, or red and blue exchanged, fails at least one comparison.
  chart.setGraphBackColor(Color{1, 2, 3});
  chart.setGraphForeColor(Color{4, 5, 6});
  chart.setXAxeColor(Color{7, 8, 9});
  chart.setYAxeColor(Color{10, 11, 12});
  chart.setTitleForecolor(Color{13, 14, 15});
  chart.setAxesFontSize(12);
  chart.setTitleFontSize(20);
  EXPECT_EQ(chart.title(), "Presión");
  EXPECT_EQ(chart.graphBackColor(), (Color{1, 2, 3}));
  EXPECT_EQ(chart.graphForeColor(), (Color{4, 5, 6}));
  EXPECT_EQ(chart.xAxeColor(), (Color{7, 8, 9}));
  EXPECT_EQ(chart.yAxeColor(), (Color{10, 11, 12}));
  EXPECT_EQ(chart.titleForecolor(), (Color{13, 14, 15}));
  EXPECT_EQ(chart.axesFontSize(), 12.0f);
  EXPECT_EQ(chart.titleFontSize(), 20.0f);
}

TEST(Chart, DrawsTheRecordsOfAnSqliteQuery) {
  TemporaryFolder folder;
  testing::writeSqlitePoints(folder.file("points.sqlite"), 50);
  Chart chart{kLibrary};
  // Column 1 is y; x comes from column 0. The expected 59 is a largest y of 49 plus the headroom
  // of 10.
  chart.drawFromRecordset(SqliteQuery{folder.file("points.sqlite"), "SELECT x, y FROM points"}, 1);
  EXPECT_EQ(chart.extents(), (Extents{49, 0, 59, 0}));
}

// Four records a pixel column draw the same as all of them.
TEST(Chart, AReducedQueryDrawsTheSamePictureAndExtents) {
  TemporaryFolder folder;
  testing::writeSqlitePoints(folder.file("points.sqlite"), 30000);
  const std::string sql = "SELECT x, y FROM points";
  Chart full{kLibrary}, reduced{kLibrary};
  // The counters stand in for the number of segments drawn: the pictures must be equal, so nothing
  // in them tells whether the query was reduced.
  std::size_t fullRefreshes = 0, reducedRefreshes = 0;
  full.onRefresh([&](PixelRect) { ++fullRefreshes; });
  reduced.onRefresh([&](PixelRect) { ++reducedRefreshes; });
  full.drawFromRecordset(SqliteQuery{folder.file("points.sqlite"), sql}, 1);
  // The third member of the query asks for the reduced form. Everything else is the same as for
  // `full`, so a difference in the picture can come from nothing but the reduction.
  reduced.drawFromRecordset(SqliteQuery{folder.file("points.sqlite"), sql, true}, 1);
  EXPECT_EQ(reduced.extents(), full.extents());
  full.saveGraph(folder.file("full.bmp"));
  reduced.saveGraph(folder.file("reduced.bmp"));
  EXPECT_EQ(testing::readFileBytes(folder.file("reduced.bmp")), testing::readFileBytes(folder.file("full.bmp")));
  // 30000 records make 29999 segments. The reduced draw may make at most 4 × 368 = 1472, where 368
  // is the width of the plot surface in pixels.
  EXPECT_EQ(fullRefreshes, 29999u);
  EXPECT_LE(reducedRefreshes, 4u * 368) << "at most four records a pixel column";
}

// Appends rows x = 1000 i, y = i % 7 for i from `from` to `to` - 1 from a second process.
void appendReadings(const std::string& path, int from, int to) {
  const std::string command =
      "python3 -c 'import sqlite3, sys\n"
      "db = sqlite3.connect(sys.argv[1])\n"
      "db.executemany(\"INSERT INTO t VALUES (?, ?)\", [(1000 * i, i % 7) for i in range(" +
      std::to_string(from) + ", " + std::to_string(to) + ")])\ndb.commit()' '" + path + "'";
  // An ASSERT in a helper returns from the helper, not from the test that called it. The failure
  // is recorded, but the test goes on with the rows that are there.
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// The chart of the readings 0 to `count` - 1 that appendReadings writes, drawn from kept
// points: what a chart following them must show.
void drawReadings(Chart& chart, int count) {
  // x is i here and 1000 i in the table: the x field of a query is in thousandths, so a stored
  // 119000 is drawn at 119. The two must stay in step for the picture comparisons to hold.
  std::vector<double> x, y;
  for (int i = 0; i < count; ++i) {
    x.push_back(i);
    y.push_back(i % 7);
  }
  chart.drawLinear(x, y);
}

TEST(Chart, FollowsItsQueryRepaintingOnlyTheColumnsThatChanged) {
  TemporaryFolder folder;
  const std::string path = folder.file("readings.db");
  testing::runSqliteScript(path, "CREATE TABLE t (x INTEGER, y REAL);");
  appendReadings(path, 0, 100);
  Chart chart{kLibrary};
  // Following needs a query to read again, and this chart has not drawn from one yet. Polling in
  // that state is no error; it just reports that nothing changed.
  EXPECT_EQ(errorOf([&] { chart.follow(std::chrono::milliseconds{0}); }).first, 91) << "drawn from no query";
  EXPECT_FALSE(chart.poll());

  chart.drawFromRecordset(SqliteQuery{path, "SELECT x, y FROM t"}, 1);
  // With a query in place the interval itself is checked. A refused follow must leave the chart
  // not following, which the next line tests.
  EXPECT_EQ(errorOf([&] { chart.follow(std::chrono::milliseconds{-1}); }).first, 380);
  EXPECT_FALSE(chart.following());
  // Twice as wide as the 100 rows there are, so the rows appended next land inside it and the view
  // has no need to move.
  const View view{0, 200, -1, 8};
  chart.setView(view);
  // With an interval of 0 the poll right after an append reads the new rows, so the test needs no
  // sleep.
  chart.follow(std::chrono::milliseconds{0});
  EXPECT_TRUE(chart.following());
  std::vector<PixelRect> refreshes;
  // Set after the first draw and the view, so that `refreshes` holds what the poll repaints and
  // nothing earlier.
  chart.onRefresh([&](PixelRect r) { refreshes.push_back(r); });
  appendReadings(path, 100, 120);
  EXPECT_TRUE(chart.poll());
  EXPECT_EQ(chart.extents().maxX, 119);
  ASSERT_EQ(refreshes.size(), 1u) << "one repaint of the changed columns, not one a segment";
  // Measures the plot surface by drawing a single segment across a fresh chart of the same size
  // and keeping the region it refreshes. The lambda is called on the spot so that the result can
  // be const.
  const PixelRect surface = [&] {
    Chart fresh{kLibrary};
    PixelRect whole;
    fresh.onRefresh([&](PixelRect r) { whole = r; });
    fresh.drawLinear(std::vector<double>{0, 1}, std::vector<double>{0, 1});
    return whole;
  }();
  // The view spans 200 units and the new rows 100 to 119 join on at 99. The changed part therefore
  // starts near 99/200, beyond the first third, and is about 20/200 wide, well under a third. The
  // height is the whole surface, since columns are repainted from top to bottom.
  EXPECT_GT(refreshes[0].left, surface.left + surface.width / 3);
  EXPECT_LT(refreshes[0].width, surface.width / 3);
  EXPECT_EQ(refreshes[0].height, surface.height);

  // The points kept draw what every row drawn through the same view draws; x and y go on
  // to hold the rows appended below.
  std::vector<double> x, y;
  for (int i = 0; i < 120; ++i) {
    x.push_back(i);
    y.push_back(i % 7);
  }
  // The reference chart: all 120 rows drawn at once and then given the same view. An incremental
  // repaint that left stale pixels behind, or missed the join at row 99, would differ from it.
  Chart every{kLibrary};
  every.drawLinear(x, y);
  every.setView(view);
  EXPECT_EQ(chart.paint().pixels, every.paint().pixels);
  // Ten rows a unit of x, several a pixel column, first inside the view and then past its
  // end: the view slides over points already kept, and its plot surface is still the one
  // every row draws.
  const auto appendDense = [&](int from, int to) {
    const std::string command =
        "python3 -c 'import sqlite3, sys\ndb = sqlite3.connect(sys.argv[1])\n"
        "db.executemany(\"INSERT INTO t VALUES (?, ?)\", [(100 * k, k % 13) for k in range(" +
        std::to_string(from) + ", " + std::to_string(to) + ")])\ndb.commit()' '" + path + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (int k = from; k < to; ++k) {
      x.push_back(k / 10.0);
      y.push_back(k % 13);
    }
  };
  // The last of these rows is k = 1989, at x = 198.9. That is still inside the view's end at 200,
  // so minX must stay at 0.
  appendDense(1200, 1990);
  EXPECT_TRUE(chart.poll());
  EXPECT_EQ(chart.view().minX, 0);
  // These rows run to k = 2599, at x = 259.9, past the view's end at 200, so the poll must move
  // the view to the right.
  appendDense(1990, 2600);
  EXPECT_TRUE(chart.poll());
  EXPECT_GT(chart.view().minX, 0);
  Chart slid{kLibrary};
  slid.drawLinear(x, y);
  // Takes over the view the followed chart arrived at. How far it slides is the chart's own
  // choice; the test requires that the picture be right for wherever it ended.
  slid.setView(chart.view());
  chart.saveGraph(folder.file("followed.bmp"));
  slid.saveGraph(folder.file("every.bmp"));
  const auto followed = testing::readImageFile(folder.file("followed.bmp"));
  const auto everyRow = testing::readImageFile(folder.file("every.bmp"));
  ASSERT_TRUE(followed && everyRow);
  EXPECT_EQ(followed->pixels, everyRow->pixels);

  // The new draw has no link to the query, so it must end the following; otherwise a later poll
  // would mix query rows into unrelated points.
  chart.drawLinear(x, y);
  EXPECT_FALSE(chart.following()) << "drawn from something else";
}

TEST(Chart, AFollowedChartWithoutAViewDrawsWhatEveryRowDraws) {
  TemporaryFolder folder;
  const std::string path = folder.file("readings.db");
  testing::runSqliteScript(path, "CREATE TABLE t (x INTEGER, y REAL);");
  appendReadings(path, 0, 100);
  Chart chart{kLibrary};
  chart.drawFromRecordset(SqliteQuery{path, "SELECT x, y FROM t"}, 1);
  chart.follow(std::chrono::milliseconds{0});
  // Many rows a pixel column: the points kept are a few of them.
  appendReadings(path, 100, 3000);
  EXPECT_TRUE(chart.poll());
  Chart every{kLibrary};
  // 3000 rows over a surface 368 pixels wide are about 8 to a column. The picture must come out
  // the same although far fewer points are kept, and with no view set the axes have to stretch
  // with the appended rows as well.
  drawReadings(every, 3000);
  EXPECT_EQ(chart.extents(), every.extents());
  EXPECT_EQ(chart.paint().pixels, every.paint().pixels);
}

TEST(Chart, AFollowedReducedQueryInAZoomedViewDrawsWhatEveryRowDraws) {
  TemporaryFolder folder;
  const std::string path = folder.file("readings.db");
  testing::runSqliteScript(path, "CREATE TABLE t (x INTEGER, y REAL); CREATE INDEX t_x ON t (x);");
  appendReadings(path, 0, 5000);
  Chart chart{kLibrary};
  chart.drawFromRecordset(SqliteQuery{path, "SELECT x, y FROM t", true}, 1);
  // A hundredth of the table, ending past its last row: the new rows land in the view.
  const View view{4950, 5050, -1, 8};
  chart.setView(view);
  chart.follow(std::chrono::milliseconds{0});
  // The view already holds the 50 rows from 4950 to 4999. The 30 new ones end at 5029, short of
  // its end at 5050, so they are drawn without moving it.
  appendReadings(path, 5000, 5030);
  EXPECT_TRUE(chart.poll());
  Chart every{kLibrary};
  drawReadings(every, 5030);
  every.setView(view);
  EXPECT_EQ(chart.view().maxX, 5050) << "the end is inside the view: it stays";
  EXPECT_EQ(chart.paint().pixels, every.paint().pixels);
}

TEST(Chart, DrawsTheRecordsOfAPostgresQuery) {
  // Empty when no server is available for the tests. The test is then skipped, not failed, so the
  // suite also runs on a machine without PostgreSQL.
  const auto server = testing::testServer();
  if (!server) GTEST_SKIP() << "no PostgreSQL server for the tests";
  Chart chart{kLibrary};
  chart.drawFromRecordset(PostgresQuery{*server, "SELECT i * 1000, i * i FROM generate_series(0, 9) AS i"}, 1);
  // x is i * 1000 thousandths, so it ends at 9. The largest y is 81, and the headroom of 10 makes
  // it 91.
  EXPECT_EQ(chart.extents(), (Extents{9, 0, 91, 0}));
  // Reduced in the server's own SQL: the same extents from a long series.
  const std::string series = "SELECT i, (i * 7919) % 1000 FROM generate_series(0, 30000) AS i ORDER BY i";
  Chart full{kLibrary};
  full.drawFromRecordset(PostgresQuery{*server, series}, 1);
  chart.drawFromRecordset(PostgresQuery{*server, series, true}, 1);
  EXPECT_EQ(chart.extents(), full.extents());
}

TEST(Chart, AFollowedPostgresQueryWithAChannelReadsOnItsNotifications) {
  const auto server = testing::testServer();
  if (!server) GTEST_SKIP() << "no PostgreSQL server for the tests";
  testing::PostgresSession session(*server);
  session.run("CREATE TABLE t (x bigint, y double precision); INSERT INTO t VALUES (0, 1), (1000, 2)");
  Chart chart{kLibrary};
  // The table is named with its schema because the chart reads through a connection of its own,
  // not through the session that created the table.
  PostgresQuery query{*server, "SELECT x, y FROM " + session.schema() + ".t"};
  // The space is deliberate. LISTEN takes an identifier, so a channel name like this one works
  // only if it is quoted on the way to the server, while pg_notify takes it as a plain string.
  query.notifyChannel = "chart readings";
  chart.drawFromRecordset(query, 1);
  chart.follow(std::chrono::milliseconds{0});
  session.run("INSERT INTO t VALUES (2000, 3)");
  // The inserted row is already there and the interval is 0, yet the poll reports no change: with
  // a channel set, a notification starts the read and not the clock.
  EXPECT_FALSE(chart.poll()) << "no notification yet";
  // From a second process, as a writer would.
  const std::string notify = "psql -X -q '" + *server + "' -c \"SELECT pg_notify('chart readings', '')\"";
  ASSERT_EQ(std::system(notify.c_str()), 0);
  // The notification arrives on its own time, so the poll is given up to 30 seconds to wait for
  // it. Without a wait the test would depend on how quickly the server delivers.
  EXPECT_TRUE(chart.poll(std::chrono::seconds{30}));
  EXPECT_EQ(chart.extents().maxX, 2);
}

// A view that keeps what it was told.
struct RecordingView final : ChartView {
  int clears = 0;
  std::vector<PixelRect> refreshes;
  std::vector<std::string> messages;
  void cleared() override { ++clears; }
  void refreshed(PixelRect area) override { refreshes.push_back(area); }
  void message(const std::string& text, const std::string& caption) override {
    messages.push_back(caption + ": " + text);
  }
};

TEST(Chart, AViewHearsEveryClearAndRefresh) {
  Chart chart{kLibrary};
  RecordingView view;
  chart.showIn(&view);
  std::vector<PixelRect> handled;
  chart.onRefresh([&](PixelRect r) { handled.push_back(r); });
  // From 0 to 1 in steps of 0.25 there are five points, which make four segments and so four
  // refreshes.
  chart.drawPolynomial(std::vector<double>{0, 1}, 0, 1, 0.25);
  EXPECT_EQ(view.clears, 1);
  EXPECT_EQ(view.refreshes.size(), 4u);
  EXPECT_EQ(view.refreshes, handled) << "the view and the handler hear the same regions";
  // Removes the view and leaves the handler in place, so the second draw brings `handled` to 4 + 4
  // = 8 while the view's count stands still. It also leaves the chart without a pointer to `view`,
  // which is declared later and so destroyed first.
  chart.showIn(nullptr);
  chart.drawPolynomial(std::vector<double>{0, 1}, 0, 1, 0.25);
  EXPECT_EQ(view.clears, 1) << "a removed view hears nothing more";
  EXPECT_EQ(handled.size(), 8u);
}

// The pictures of one chart at every scale: the PNG is the painted image, pixel for pixel.
TEST(Chart, ThePngIsThePaintedControlAtEachScale) {
  TemporaryFolder folder;
  Chart chart{kLibrary};
  EXPECT_EQ(chart.bounds(), (PixelRect{0, 0, 433, 314}));
  chart.resizePixels(250, 160);
  chart.setTitle("Lecturas de \u00EDndice");
  chart.drawLinear(std::vector<double>{0, 1, 2}, std::vector<double>{1, 3, 2});
  for (int32_t scale = 1; scale <= 4; ++scale) {
    SCOPED_TRACE(scale);
    const Image image = chart.paint(scale);
    ASSERT_EQ(image.width, 250 * scale);
    ASSERT_EQ(image.height, 160 * scale);
    chart.savePng(folder.file("control.png"), scale);
    const auto png = testing::readImageFile(folder.file("control.png"));
    ASSERT_TRUE(png);
    ASSERT_EQ(png->width, image.width);
    ASSERT_EQ(png->height, image.height);
    int differing = 0;
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
      // A painted pixel is one 32-bit number: alpha in the top byte, then red, green and blue. The
      // alpha must be 0xFF, fully opaque; the other three are compared with the PNG's channels.
      const uint32_t p = image.pixels[i];
      const platform::Rgb q = png->pixels[i];
      differing +=
          (p >> 24) != 0xFF || ((p >> 16) & 0xFF) != q.red || ((p >> 8) & 0xFF) != q.green || (p & 0xFF) != q.blue;
    }
    EXPECT_EQ(differing, 0);
    // Into a buffer of the host's, with rows longer than the picture's.
    std::vector<uint32_t> buffer(static_cast<std::size_t>(image.width + 3) * image.height);
    // The row length is given in bytes, hence the 4: at scale 1 a row of 250 + 3 pixels is 1012
    // bytes.
    chart.paintInto(buffer.data(), image.width, image.height, (image.width + 3) * 4, scale);
    // Row y begins at y × width in the image and at y × (width + 3) in the buffer, and the spare
    // pixels are left out of the comparison. `differing` is still 0 from the check above if that
    // passed, so it can go on counting here.
    for (int32_t y = 0; y < image.height; ++y)
      differing += !std::equal(image.pixels.begin() + y * image.width, image.pixels.begin() + (y + 1) * image.width,
                               buffer.begin() + y * (image.width + 3));
    EXPECT_EQ(differing, 0);
  }
  // Scales 1 to 4 are accepted; 5 and 0 are the nearest values on either side. The scale is
  // checked before the file is made, so no file is left for 5.
  EXPECT_EQ(errorOf([&] { chart.savePng(folder.file("five.png"), 5); }).first, 380);
  EXPECT_EQ(errorOf([&] { chart.savePng(folder.file("none.png"), 0); }).first, 380);
  EXPECT_FALSE(std::filesystem::exists(folder.file("five.png")));
}

// The drawings: SVG with the title as text, PDF that a PDF reader turns back into the picture.
TEST(Chart, SavesTheControlAsSvgAndPdf) {
  TemporaryFolder folder;
  Chart chart{kLibrary};
  chart.setTitle("Lecturas");
  chart.drawLinear(std::vector<double>{0, 1, 2}, std::vector<double>{1, 3, 2});
  chart.saveSvg(folder.file("control.svg"));
  chart.savePdf(folder.file("control.pdf"), 2);
  std::ifstream svg(folder.file("control.svg"));
  const std::string text{std::istreambuf_iterator<char>(svg), {}};
  EXPECT_NE(text.find("<svg"), std::string::npos);
  // The title must be found as readable text in the SVG, which would fail if its letters were
  // drawn as outlines.
  EXPECT_NE(text.find("Lecturas"), std::string::npos);
  const std::vector<uint8_t> pdf = testing::readFileBytes(folder.file("control.pdf"));
  // Guards the next line, which reads the first five bytes and would run past the end of a shorter
  // file.
  ASSERT_GE(pdf.size(), 5u);
  EXPECT_EQ(std::string(pdf.begin(), pdf.begin() + 5), "%PDF-");
  EXPECT_EQ(errorOf([&] { chart.saveSvg("/nonexistent/control.svg"); }).first, 76);
}

// save finds the format by the path's extension, or by the name given, among every format of
// the table, and writes what the save of that format writes; a format it does not know is
// error 380 naming the path or the name, and no file.
TEST(Chart, SavesInTheFormatItsPathOrItsNameGives) {
  TemporaryFolder folder;
  Chart chart{kLibrary};
  chart.resizePixels(120, 90);
  chart.drawLinear(std::vector<double>{0, 1, 2}, std::vector<double>{1, 3, 2});
  // The files written by the format's own member are the reference: save must produce the same
  // bytes, so a difference in the scale or the encoder it uses is caught.
  chart.savePng(folder.file("by-member.png"), 2);
  chart.saveSvg(folder.file("by-member.svg"), 2);
  const auto bytes = [&](const char* name) { return testing::readFileBytes(folder.file(name)); };
  // Upper case on purpose: the extension is matched without regard to case.
  chart.save(folder.file("by-path.PNG"), 2);
  EXPECT_EQ(bytes("by-path.PNG"), bytes("by-member.png"));
  // The extension belongs to no known format, so the save succeeds through the name alone.
  chart.save(folder.file("by-name.picture"), "svg", 2);
  EXPECT_EQ(bytes("by-name.picture"), bytes("by-member.svg"));
  // The format named wins over the extension.
  chart.save(folder.file("named.svg"), "png", 2);
  EXPECT_EQ(bytes("named.svg"), bytes("by-member.png"));
  // BMP is the whole control's pixels, as paint gives them.
  chart.save(folder.file("control.bmp"));
  const auto bmp = testing::readImageFile(folder.file("control.bmp"));
  ASSERT_TRUE(bmp);
  const Image painted = chart.paint();
  ASSERT_EQ(bmp->width, painted.width);
  ASSERT_EQ(bmp->height, painted.height);
  int differing = 0;
  // Rows and columns need no separate loops: both images hold their pixels in the same row order,
  // and the sizes were matched above. The alpha byte is left out, as the picture read back has
  // just three channels.
  for (std::size_t i = 0; i < painted.pixels.size(); ++i)
    differing += ((painted.pixels[i] >> 16) & 0xFF) != bmp->pixels[i].red ||
                 ((painted.pixels[i] >> 8) & 0xFF) != bmp->pixels[i].green ||
                 (painted.pixels[i] & 0xFF) != bmp->pixels[i].blue;
  EXPECT_EQ(differing, 0);

  // `described` is the text the error must contain. A file without an extension is reported by its
  // full path in quotes. For "dotted.folder/chart" the dot belongs to the folder, and
  // "folder/chart" must not be taken for an extension. In the last row the known extension .png
  // does not rescue the unknown name "gif".
  const struct {
    std::string path;
    std::optional<std::string> format;
    std::string described;
  } unknown[] = {
      {"chart.gif", std::nullopt, "chart.gif"},
      {"chart", std::nullopt, "'" + folder.file("chart") + "'"},
      {"dotted.folder/chart", std::nullopt, "dotted.folder/chart"},
      {"chart.png", "gif", "'gif'"},
  };
  for (const auto& c : unknown) {
    SCOPED_TRACE(c.path);
    // The folder has to exist, or the save could fail because of the folder and not the format,
    // and the row would prove nothing.
    if (c.path.find('/') != std::string::npos) std::filesystem::create_directory(folder.file("dotted.folder"));
    const auto [number, description] = errorOf([&] {
      if (c.format)
        chart.save(folder.file(c.path), *c.format);
      else
        chart.save(folder.file(c.path));
    });
    EXPECT_EQ(number, 380);
    EXPECT_NE(description.find(c.described), std::string::npos) << description;
    EXPECT_NE(description.find("pdf"), std::string::npos) << description;  // the formats there are, listed
    EXPECT_FALSE(std::filesystem::exists(folder.file(c.path)));
  }
}

// The registry of one test, in its own folder.
class ChartRegistry : public ::testing::Test {
 protected:
  // Points the registry at a file in this test's folder, so the user's real one is neither read
  // nor written. The old value is copied into a string before setenv, because the pointer from
  // getenv may not outlive the change. A null pointer, meaning the variable is not set, is checked
  // for first.
  void SetUp() override {
    const char* old = getenv("TESSIL_REGISTRY");
    saved_ = old ? old : "";
    setenv("TESSIL_REGISTRY", folder_.file("registry.json").c_str(), 1);
  }
  void TearDown() override { setenv("TESSIL_REGISTRY", saved_.c_str(), 1); }
  // The whole file as text, read afresh on each call. A file that does not exist gives an empty
  // string, so a test can call this at any moment.
  std::string registry() const {
    std::ifstream in(folder_.file("registry.json"));
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // googletest builds a new fixture object for each test, so each one starts with an empty folder
  // and no registry file.
  TemporaryFolder folder_;
  std::string saved_;
};

TEST_F(ChartRegistry, RegistersTheInstalledLibraryWhenMissing) {
  Chart chart;
  chart.drawLinear(kTwo, kTwo);
  // The path is made canonical before the search, so symbolic links or relative parts in the
  // build's path can't hide a match.
  const auto installed = std::filesystem::canonical(TESSIL_LIBRARY_FILE).string();
  EXPECT_NE(registry().find(installed), std::string::npos) << registry();
}

TEST_F(ChartRegistry, AChartMadeAtASizeStartsAtIt) {
  // Twips are 1440 to the inch, so at 96 pixels to the inch a pixel is 15 of them: 9000 / 15 = 600
  // and 6000 / 15 = 400.
  Chart chart{Twips{9000, 6000}};
  EXPECT_EQ(chart.bounds(), (PixelRect{0, 0, 600, 400}));
  chart.drawLinear(kTwo, kTwo);
  EXPECT_EQ(chart.extents(), (Extents{2, 1, 12, 1}));
}

TEST_F(ChartRegistry, KeepsARegistrationOfAnotherLibrary) {
  const std::string copy = folder_.file("libtessil-copy.so");
  std::filesystem::copy_file(TESSIL_LIBRARY_FILE, copy);
  // Registers the copy first, so the chart made below finds an entry already there that names
  // another file than the library installed with it.
  host::registerLibrary(copy);
  const std::string before = registry();
  // The chart's control comes from the library installed with it, which works without the
  // copy, and the user's registration stays as it was.
  std::filesystem::remove(copy);
  Chart chart;
  chart.drawLinear(kTwo, kTwo);
  EXPECT_EQ(chart.extents(), (Extents{2, 1, 12, 1}));
  EXPECT_EQ(registry(), before) << "never re-pointed";
}

}  // namespace
}  // namespace tessil

namespace tessil {
namespace {

// The chart of several series through the typed API: enums for the small integers, the
// checks made before the control is called, and the control's own errors as they come.
TEST(Chart, SeveralSeriesWithTheirSettingsThroughTheTypedApi) {
  Chart chart{Library{TESSIL_LIBRARY_FILE}};
  const std::vector<double> x{1, 2, 3}, a{1, 10, 100}, b{5, 50, 20};
  chart.setTickStyle(TickStyle::Round);
  chart.setShowGrid(true);
  chart.setShowLegend(true);
  chart.setXAxisTitle("x");
  chart.addSeries(x, a, "a");
  chart.addSeries(x, b, "b");
  EXPECT_EQ(chart.seriesCount(), 2);
  // The extents cover both series: y goes from the 1 to the 100 of `a`, and `b` lies within that.
  // With round ticks no headroom of 10 is added, so the maximum is 100 and not 110.
  EXPECT_EQ(chart.extents(), (Extents{3, 1, 100, 1}));

  const std::vector<double> shorter{1, 2};
  // Returns number 0 and an empty text when nothing is thrown, so a call that wrongly succeeds
  // fails the comparison with 380 below.
  const auto [mismatch, text] = [&] {
    try {
      chart.addSeries(x, shorter, "c");
    } catch (const Error& error) {
      return std::pair{error.number(), error.description()};
    }
    return std::pair{0, std::string()};
  }();
  EXPECT_EQ(mismatch, 380);
  EXPECT_NE(text.find("as many x values as y values, not 3 and 2"), std::string::npos) << text;
  // The refused series must not be left half added.
  EXPECT_EQ(chart.seriesCount(), 2);

  chart.setYScale(Scale::Logarithmic);
  chart.setView(View{1.5, 2.5, 2, 80});
  const View shown = chart.view();
  EXPECT_EQ(shown.minX, 1.5);
  EXPECT_EQ(shown.maxY, 80);
  // Drops the view set above and goes back to the range of the data, whose largest y is 100.
  chart.autoView();
  EXPECT_EQ(chart.view().maxY, 100);
  // The y scale is logarithmic by now, and -1 has no logarithm. The lengths match, so the error
  // has to come from the value and not from the check on the lengths.
  const std::vector<double> negative{-1, 1, 2};
  try {
    chart.addSeries(x, negative, "d");
    ADD_FAILURE() << "a value below 0 on a log axis was drawn";
  } catch (const Error& error) {
    EXPECT_EQ(error.number(), 5);
  }
  chart.setTimeZone(TimeZone::Local);
  chart.setXAxisKind(AxisKind::Time);
  chart.clearSeries();
  EXPECT_EQ(chart.seriesCount(), 0);
}

// Turns a colour into text so that it fits the string columns of the settings table. For a Color
// this overload is chosen over the template below, since a plain function wins over a template
// that matches equally well.
std::string text(Color c) {
  return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
}
// Despite the parameter's name it also takes the bool settings, such as the legend and the grid,
// which come out as "0" and "1".
template <typename Enum>
std::string text(Enum value) {
  return std::to_string(static_cast<int>(value));
}

// One setting of the chart: how to set it away from a new chart's value, and how the getter
// reads it, as text so one table holds them all.
struct Setting {
  const char* name;
  std::function<void(Chart&)> set;
  std::function<std::string(const Chart&)> read;
  // `before` is what a new chart with the two test series reads and `after` what it reads once
  // `set` has run. The two are equal for the series names, which are given when the series are
  // added and have no setter here.
  std::string before;
  std::string after;
};

// A new setting needs one row, and the test then checks it against all the others. The headroom
// values have six decimals because std::to_string writes a double that way.
const Setting kSettings[] = {
    {"series colour",
     [](Chart& c) {
       c.setSeriesColor(0, Color{1, 2, 3});
     },
     [](const Chart& c) { return text(c.seriesColor(0)); }, "0,0,0", "1,2,3"},
    {"series names", [](Chart&) {}, [](const Chart& c) { return c.seriesName(0) + "|" + c.seriesName(1); }, "a|Presión",
     "a|Presión"},
    {"x axis title", [](Chart& c) { c.setXAxisTitle("Tiempo (s)"); }, [](const Chart& c) { return c.xAxisTitle(); }, "",
     "Tiempo (s)"},
    {"y axis title", [](Chart& c) { c.setYAxisTitle("Presión"); }, [](const Chart& c) { return c.yAxisTitle(); }, "",
     "Presión"},
    {"legend", [](Chart& c) { c.setShowLegend(true); }, [](const Chart& c) { return text(c.showLegend()); }, "0", "1"},
    {"tick style", [](Chart& c) { c.setTickStyle(TickStyle::Round); },
     [](const Chart& c) { return text(c.tickStyle()); }, "0", "1"},
    {"grid", [](Chart& c) { c.setShowGrid(true); }, [](const Chart& c) { return text(c.showGrid()); }, "0", "1"},
    {"y headroom", [](Chart& c) { c.setYHeadroom(2.5); }, [](const Chart& c) { return std::to_string(c.yHeadroom()); },
     "10.000000", "2.500000"},
    {"x scale", [](Chart& c) { c.setXScale(Scale::Logarithmic); }, [](const Chart& c) { return text(c.xScale()); }, "0",
     "1"},
    {"y scale", [](Chart& c) { c.setYScale(Scale::Logarithmic); }, [](const Chart& c) { return text(c.yScale()); }, "0",
     "1"},
    {"x axis kind", [](Chart& c) { c.setXAxisKind(AxisKind::Time); },
     [](const Chart& c) { return text(c.xAxisKind()); }, "0", "1"},
    {"time zone", [](Chart& c) { c.setTimeZone(TimeZone::Local); }, [](const Chart& c) { return text(c.timeZone()); },
     "0", "1"},
    {"gaps", [](Chart& c) { c.setGaps(true); }, [](const Chart& c) { return text(c.gaps()); }, "0", "1"},
};

// Each setting set alone on a chart of two series: its getter reads it back and every other
// getter still reads a new chart's value, so no getter asks the control for another's.
TEST(Chart, EachSettingReadsBackThroughItsOwnGetter) {
  // The values are all above 0 because two rows switch an axis to a logarithmic scale, which
  // refuses anything else.
  const std::vector<double> x{1, 2, 3}, y{1, 10, 100};
  for (const Setting& changed : kSettings) {
    SCOPED_TRACE(changed.name);
    // A new chart for each row, so that exactly one setting differs from the defaults when the
    // getters are read.
    Chart chart{kLibrary};
    chart.addSeries(x, y, "a");
    chart.addSeries(x, y, "Presión");
    changed.set(chart);
    // The row that was changed is recognised by its address, so both loops must go over the table
    // by reference; with copies no address would ever match and `after` would never be expected.
    for (const Setting& setting : kSettings)
      EXPECT_EQ(setting.read(chart), &setting == &changed ? setting.after : setting.before) << setting.name;
  }

  Chart chart{kLibrary};
  chart.addSeries(x, y, "a");
  chart.setTimeZone(TimeZone::Local);
  // Utc is a new chart's value, so the table above can't show that setting it does anything. Going
  // to Local first makes the way back visible.
  chart.setTimeZone(TimeZone::Utc);
  EXPECT_EQ(chart.timeZone(), TimeZone::Utc);
  // An index the chart has no series at is the control's error, its description naming it;
  // one beyond the member's 16-bit index is the runtime's overflow.
  const struct {
    std::function<void()> read;
    int32_t number;
    const char* names;
  } kBadIndices[] = {
      {[&] { chart.seriesColor(1); }, 9, "none at index 1"},
      {[&] { chart.seriesName(-1); }, 9, "none at index -1"},
      {[&] { chart.seriesName(40000); }, 6, ""},
  };
  for (const auto& bad : kBadIndices) {
    const auto [number, description] = errorOf(bad.read);
    EXPECT_EQ(number, bad.number) << description;
    EXPECT_NE(description.find(bad.names), std::string::npos) << description;
  }
  EXPECT_EQ(chart.seriesCount(), 1);
}

// Three readings in thousandths of a second, two fields of them drawn as two series.
constexpr const char* kReadings =
    "CREATE TABLE readings (t, norte, sur);"
    "INSERT INTO readings VALUES (0, 1, 4), (1000, 3, 0), (2000, 2, 2);";
// The same readings as the table above, with t divided by 1000 as the chart does with a query's x:
// 0, 1000, 2000 become 0, 1, 2.
const std::vector<double> kReadingX{0, 1, 2}, kNorte{1, 3, 2}, kSur{4, 0, 2};

// Each field of a query a series of its own, as addSeries draws the same points; a query the
// member refuses leaves the chart as it was.
TEST(Chart, AddsTheFieldsOfAnSqliteQueryAsSeries) {
  TemporaryFolder folder;
  const std::string db = folder.file("readings.sqlite");
  testing::runSqliteScript(db, kReadings);
  const SqliteQuery query{db, "SELECT t, norte, sur FROM readings ORDER BY t"};
  // `chart` is filled from the database and `tables` from the vectors. With the same settings and
  // names the two must paint the same pixels.
  Chart chart{kLibrary}, tables{kLibrary};
  for (Chart* c : {&chart, &tables}) {
    c->setTickStyle(TickStyle::Round);
    c->setShowLegend(true);
  }
  chart.addSeriesFromRecordset(query, 1, "norte");
  chart.addSeriesFromRecordset(query, 2, "Sur (°C)");
  tables.addSeries(kReadingX, kNorte, "norte");
  tables.addSeries(kReadingX, kSur, "Sur (°C)");
  ASSERT_EQ(chart.seriesCount(), 2);
  EXPECT_EQ(chart.seriesName(1), "Sur (°C)");
  EXPECT_EQ(chart.extents(), (Extents{2, 0, 4, 0}));
  // Kept for the refusals below as well: after each bad call the chart must still paint exactly
  // this.
  const Image drawn = chart.paint();
  EXPECT_EQ(drawn.pixels, tables.paint().pixels);

  const struct {
    const char* name;
    SqliteQuery query;
    int32_t column;
    int32_t number;
    // A part of the description that tells this error from others, since one number can have
    // several causes.
    const char* named;
  } kRefused[] = {
      {"a column the records lack", query, 3, 3265, "column 3 is not a field; the records have fields 0 to 2"},
      {"no records", {db, "SELECT t, norte FROM readings WHERE t < 0"}, 1, 3021, "No current record"},
      {"a reduced query", {db, query.sql, true}, 1, 380, "reduce"},
      {"a database that is not there", {folder.file("missing.sqlite"), query.sql}, 1, 3146, "unable to open"},
  };
  for (const auto& bad : kRefused) {
    SCOPED_TRACE(bad.name);
    const auto [number, description] = errorOf([&] { chart.addSeriesFromRecordset(bad.query, bad.column, "x"); });
    EXPECT_EQ(number, bad.number) << description;
    EXPECT_NE(description.find(bad.named), std::string::npos) << description;
    EXPECT_EQ(chart.seriesCount(), 2);
    EXPECT_EQ(chart.paint().pixels, drawn.pixels);
  }
}

TEST(Chart, AddsTheFieldsOfAPostgresQueryAsSeries) {
  const auto server = testing::testServer();
  if (!server) GTEST_SKIP() << "no PostgreSQL server for the tests";
  // Three fields: x in thousandths, a square that reaches 81, and 10 - i, which falls from 10 to
  // 1. The ORDER BY fixes the order of the points along the curve.
  const PostgresQuery query{*server, "SELECT i * 1000, i * i, 10 - i FROM generate_series(0, 9) AS i ORDER BY i"};
  Chart chart{kLibrary};
  chart.addSeriesFromRecordset(query, 1, "cuadrado");
  chart.addSeriesFromRecordset(query, 2, "resta");
  EXPECT_EQ(chart.seriesCount(), 2);
  EXPECT_EQ(chart.seriesName(0), "cuadrado");
  // The fixed ticks' headroom over the union: the largest y is 81.
  EXPECT_EQ(chart.extents(), (Extents{9, 0, 91, 0}));
  const auto [number, description] = errorOf([&] { chart.addSeriesFromRecordset(query, 7, "x"); });
  EXPECT_EQ(number, 3265);
  EXPECT_NE(description.find("column 7"), std::string::npos) << description;
  EXPECT_EQ(chart.seriesCount(), 2);
}

// A view that reads the chart when told of a change hears of each call once: the queries
// tell it nothing, so reading never calls it back.
TEST(Chart, AViewReadingTheChartIsToldOfCallsOnly) {
  struct ReadingView final : ChartView {
    Chart* chart = nullptr;
    int changes = 0;
    void changed() override {
      ++changes;
      // Stops such a loop after ten rounds, so a failure shows up as a wrong count and not as a
      // stack overflow.
      if (changes > 10) return;
      (void)chart->tickStyle();
      (void)chart->seriesCount();
      (void)chart->view();
      (void)chart->xAxisTitle();
    }
    void refreshed(PixelRect) override {}
    void message(const std::string&, const std::string&) override {}
  } view;
  Chart chart{kLibrary};
  // The view is declared before the chart so that it outlives it, and can therefore be given the
  // pointer only now, before the first change is made.
  view.chart = &chart;
  chart.showIn(&view);
  chart.setTickStyle(TickStyle::Round);
  chart.setXAxisTitle("x");
  // One notice for each of the two setters; the four getters read inside changed() add none.
  EXPECT_EQ(view.changes, 2);
  chart.showIn(nullptr);
}

}  // namespace
}  // namespace tessil
