// funciones_graficas::plotRecordset: scale, segments, repaints, the warning and the failures.
#include <gtest/gtest.h>

#include "platform/elements/picture_box.h"
#include "platform/recordsets/postgres_recordset.h"
#include "platform/recordsets/sqlite_recordset.h"
#include "plot/plot_recordset.h"
#include "tests/plot/recordset_plot_support.h"
#include "tests/support/recordset_sources.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/test_databases.h"

namespace tessil {
namespace {

using platform::ErrorNumber;
using plot::funciones_graficas::plotRecordset;
using testing::errorOf;
using testing::number;

// Plots one recordset field against the first on a 4800 x 2700 surface, with recorders standing in
// for the screen and the message box. A plot reads the first and last x, the y extremes and the
// record count, clears the surface, works out the scales and then walks the records, drawing and
// repainting one segment at a time. The tests use that order to date each failure: no events means
// it came before the clear, a lone cls means the scales or the count stopped it, and any lines
// show how far the drawing went.
class PlotRecordset : public ::testing::Test {
 protected:
  void SetUp() override {
    pic_.setWidth(4800);
    pic_.setHeight(2700);
    // Attached after the sizes are set, so the recorder can hold nothing from the setup itself.
    pic_.setObserver(&surface_);
  }
  void plot(const platform::RecordsetRef& records, int16_t col = 1) { plotRecordset(records, col, pic_, messages_); }

  // Surface coordinates are singles, and EXPECT_FLOAT_EQ allows the few units of rounding left by
  // scaling in doubles.
  static void expectSegment(const testing::SurfaceEvent& e, float x1, float y1, float x2, float y2) {
    EXPECT_EQ(e.kind, "line");
    EXPECT_FLOAT_EQ(e.x1, x1);
    EXPECT_FLOAT_EQ(e.y1, y1);
    EXPECT_FLOAT_EQ(e.x2, x2);
    EXPECT_FLOAT_EQ(e.y2, y2);
  }

  platform::PictureBox pic_{"grafico"};
  testing::SurfaceRecorder surface_;
  testing::MessageBoxRecorder messages_;
};

// Field 0 is divided by 1000, so x runs from 0 to 2 and scaleX is 4800 / 2 - 0.1. The y range is
// 15 - 5 plus 10 of headroom, giving 2700 / 20 = 135. The base is 0.1 below the smallest y, so y =
// 5 lands at 2700 - 0.1 x 135 = 2686.5 and y = 15 at 2700 - 10.1 x 135 = 1336.5.
TEST_F(PlotRecordset, TwoRecordsOnA4800By2700SurfaceDrawOneScaledSegment) {
  // scaleX 2399.9, scaleY 135, baseY 4.9.
  const auto records = testing::memoryRecords({{0, 5}, {2000, 15}});
  plot(records);
  EXPECT_EQ(surface_.kinds(), "cls line refresh");
  expectSegment(surface_.events[1], 0, 2686.5, 4799.8, 1336.5);
  EXPECT_TRUE(records->eof());
  EXPECT_TRUE(messages_.shown.empty());
  EXPECT_TRUE(pic_.autoRedraw());
}

TEST_F(PlotRecordset, EachSegmentIsRepaintedBeforeTheNext) {
  plot(testing::memoryRecords({{0, 5}, {1000, 15}, {2000, 10}}));
  EXPECT_EQ(surface_.kinds(), "cls line refresh line refresh");
  // scaleX 2399.9, scaleY 2700 / 20 = 135, baseY 4.9.
  expectSegment(surface_.events[1], 0, 2686.5, 2399.9, 1336.5);
  // Index 3 is the second line, since a refresh stands between the two.
  expectSegment(surface_.events[3], 2399.9, 1336.5, 4799.8, 2011.5);
}

// The headroom alone keeps the y range from being 0: it is 10, one unit is 270 high, and 0.1 of a
// unit is the 27 seen here.
TEST_F(PlotRecordset, EqualYsDrawAHorizontalLineAHundredthOfTheHeightAboveTheBottom) {
  plot(testing::memoryRecords({{0, 8}, {1000, 8}, {2000, 8}}));
  for (const auto& line : surface_.lines()) {
    EXPECT_FLOAT_EQ(line.y1, 2700 - 27);
    EXPECT_FLOAT_EQ(line.y2, 2700 - 27);
  }
  EXPECT_EQ(surface_.lines().size(), 2u);
}

// x is measured from the first record, not from zero: 10 and 12 have the same width of 2 as 0 and
// 2, and so the same far end.
TEST_F(PlotRecordset, TheFirstXFallsOnTheLeftEdgeWhereverTheRangeStarts) {
  plot(testing::memoryRecords({{10000, 1}, {12000, 2}}));
  ASSERT_EQ(surface_.lines().size(), 1u);
  EXPECT_FLOAT_EQ(surface_.lines()[0].x1, 0);
  EXPECT_FLOAT_EQ(surface_.lines()[0].x2, 4799.8);
}

// The range is -2, so the scale is 4800 / -2 - 0.1 = -2400.1. Taking off the 0.1 now makes the
// scale larger in size, and -2 x -2400.1 = 4800.2 falls 0.2 past the edge.
TEST_F(PlotRecordset, DescendingXRunsFromTheLeftEdgeToJustBeyondTheRight) {
  plot(testing::memoryRecords({{2000, 1}, {0, 2}}));
  ASSERT_EQ(surface_.lines().size(), 1u);
  EXPECT_FLOAT_EQ(surface_.lines()[0].x1, 0);
  EXPECT_FLOAT_EQ(surface_.lines()[0].x2, 4800.2);
}

TEST_F(PlotRecordset, ASixteenBitXFieldIsDividedInSinglePrecision) {
  // Integer / Integer is a Single to the runtime: 1234 / 1000 becomes 1.23399997...
  std::vector<platform::MemoryRecordset::Row> rows = {{platform::Variant::integer(0), platform::Variant::real(0)},
                                                      {platform::Variant::integer(1234), platform::Variant::real(10)}};
  plot(std::make_shared<platform::MemoryRecordset>(2, std::move(rows)));
  ASSERT_EQ(surface_.lines().size(), 1u);
  // Rounding to single first and widening afterwards repeats the runtime's division; 1.234 as a
  // double would be a slightly different x.
  const double x = static_cast<double>(1.234f);
  const double scaleX = 4800 / x - 0.1;
  EXPECT_FLOAT_EQ(surface_.lines()[0].x2, static_cast<float>(scaleX * x));
}

// With one record the first and last x are the same, so the x range is 0. The surface is already
// cleared when the division fails, and the old picture is lost.
TEST_F(PlotRecordset, OneRecordClearsTheSurfaceThenDividesByZero) {
  const auto records = testing::memoryRecords({{3000, 7}});
  EXPECT_EQ(errorOf([&] { plot(records); }), number(ErrorNumber::DivisionByZero));
  EXPECT_EQ(surface_.kinds(), "cls");
}

// The null sits in the last record's x, which is needed for the range and so is read before the
// clear. A caller that gets one of these errors still has its previous picture.
TEST_F(PlotRecordset, FailuresBeforeTheClearLeaveTheSurfaceUntouched) {
  std::vector<platform::MemoryRecordset::Row> nullLastX = {
      {platform::Variant::longInteger(0), platform::Variant::real(1)},
      {platform::Variant::null(), platform::Variant::real(2)}};
  const struct {
    const char* what;
    platform::RecordsetRef records;
    int16_t col;
    ErrorNumber expected;
  } cases[] = {
      {"no records", testing::memoryRecords({}), 1, ErrorNumber::NoCurrentRecord},
      {"no such field", testing::memoryRecords({{0, 1}, {1000, 2}}), 2, ErrorNumber::ItemNotFound},
      {"null last x", std::make_shared<platform::MemoryRecordset>(2, std::move(nullLastX)), 1,
       ErrorNumber::InvalidUseOfNull},
      {"no object", nullptr, 1, ErrorNumber::ObjectVariableNotSet},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(errorOf([&] { plot(c.records, c.col); }), number(c.expected)) << c.what;
    EXPECT_TRUE(surface_.events.empty()) << c.what;
  }
}

// A recordset whose first and last records can be read but which says at once that it is
// past its end, so that the count comes out as 0: no source that keeps its records still
// during a call gets there, as the count starts on the first record it has just read.
class RecordsetThatLosesItsRecords : public platform::Recordset {
 public:
  void moveFirst() override { onLast_ = false; }
  void moveLast(int32_t) override { onLast_ = true; }
  // Has nothing to advance: eof is true from the start, so a loop that tests it first never gets
  // here.
  void moveNext() override {}
  bool eof() const override { return true; }

 protected:
  int16_t fieldCount() const override { return 2; }
  // The x of 0 and 2000 give a usable range and the constant y of 5 a usable extreme, so nothing
  // fails before the count is examined.
  platform::Variant currentValue(int16_t ordinal) const override {
    return platform::Variant::longInteger(ordinal == 0 ? (onLast_ ? 2000 : 0) : 5);
  }

 private:
  bool onLast_ = false;
};

// The warning is not an error: plot returns normally, and the caller learns of it only through the
// message box. The cls shows that the surface was cleared even though nothing is drawn.
TEST_F(PlotRecordset, ACountBelowOneShowsTheWarningOnTheClearedSurfaceAndDrawsNothing) {
  plot(std::make_shared<RecordsetThatLosesItsRecords>());
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].text, u"Imposible construir el gr\u00E1fico.");
  EXPECT_EQ(messages_.shown[0].caption, u"No existen registros.");
  EXPECT_EQ(messages_.shown[0].style, 48);
  EXPECT_EQ(surface_.kinds(), "cls");
}

// The x range comes from the first and last records alone, so scaleX is 2399.9 as usual. The third
// x is 1.7e305 after the division by 1000, and multiplying it by the scale passes the largest
// double, about 1.8e308. The segment between the first two records stays on the surface.
TEST_F(PlotRecordset, AScaledCoordinateThatOverflowsStopsTheDrawingAfterTheEarlierSegments) {
  // The third record's x lies far outside the first and last x: scaled, it overflows.
  std::vector<platform::MemoryRecordset::Row> rows = {
      {platform::Variant::longInteger(0), platform::Variant::real(0)},
      {platform::Variant::longInteger(1000), platform::Variant::real(1)},
      {platform::Variant::real(1.7e308), platform::Variant::real(2)},
      {platform::Variant::longInteger(2000), platform::Variant::real(3)}};
  EXPECT_EQ(errorOf([&] { plot(std::make_shared<platform::MemoryRecordset>(2, std::move(rows))); }),
            number(ErrorNumber::Overflow));
  EXPECT_EQ(surface_.kinds(), "cls line refresh");
}

// Each y fits in a double, but their difference of 3.4e308 does not.
TEST_F(PlotRecordset, AYRangeBeyondTheDoublesOverflowsAfterTheClear) {
  const auto records = testing::memoryRecords({{0, 1.7e308}, {1000, -1.7e308}});
  EXPECT_EQ(errorOf([&] { plot(records); }), number(ErrorNumber::Overflow));
  EXPECT_EQ(surface_.kinds(), "cls");
}

class PlotRecordsetFromEverySource : public PlotRecordset,
                                     public ::testing::WithParamInterface<testing::RecordsetSource> {};

// The same numbers as for the memory records, so a source that delivered another field type or
// order would show up in the coordinates.
TEST_P(PlotRecordsetFromEverySource, DrawsTwoRecordsOnA4800By2700SurfaceAsFromMemory) {
  testing::RecordsetMaker maker(GetParam());
  std::string reason;
  if (!maker.available(reason)) GTEST_SKIP() << reason;
  const auto records = maker.open({{0, 5}, {2000, 15}});
  plot(records);
  EXPECT_EQ(surface_.kinds(), "cls line refresh");
  expectSegment(surface_.events[1], 0, 2686.5, 4799.8, 1336.5);
  EXPECT_TRUE(records->eof());
}

INSTANTIATE_TEST_SUITE_P(EverySource, PlotRecordsetFromEverySource,
                         ::testing::Values(testing::RecordsetSource::Memory, testing::RecordsetSource::Sqlite,
                                           testing::RecordsetSource::Postgres),
                         [](const auto& info) { return testing::sourceName(info.param); });

// 32,767 records are drawn; one more overflows the 16-bit count before anything is cleared.
class ManyRecords : public PlotRecordset, public ::testing::WithParamInterface<testing::RecordsetSource> {
 protected:
  // Builds count records with x rising by 1000 and y cycling through 0 to 96. The largest x used
  // is 32767 x 1000, which still fits in 32 bits. PostgreSQL must be known to be available before
  // the call, because the server is dereferenced without a check.
  platform::RecordsetRef points(int32_t count) {
    switch (GetParam()) {
      case testing::RecordsetSource::Memory: {
        std::vector<std::pair<int32_t, double>> records;
        for (int32_t i = 0; i < count; ++i) records.emplace_back(i * 1000, i % 97);
        return testing::memoryRecords(records);
      }
      case testing::RecordsetSource::Sqlite: {
        // The count is part of the name, so the two calls made by one test write separate
        // databases in the shared folder.
        const std::string path = folder_.file("points" + std::to_string(count) + ".db");
        testing::writeSqlitePoints(path, count);
        // SQL promises no row order without ORDER BY, and the segments join the records in the
        // order they arrive.
        return std::make_shared<platform::SqliteRecordset>(path, "SELECT x, y FROM points ORDER BY x");
      }
      case testing::RecordsetSource::Postgres: {
        // Held in a member so that the session lives on after this method returns its recordset.
        session_ = std::make_unique<testing::PostgresSession>(*testing::testServer());
        session_->writePoints(count);
        return std::make_shared<platform::PostgresRecordset>(
            *testing::testServer(), "SELECT x, y FROM " + session_->schema() + ".points ORDER BY x");
      }
    }
    return nullptr;
  }

  testing::TemporaryFolder folder_;
  std::unique_ptr<testing::PostgresSession> session_;
};

// The x range is 32766, so 4800 / 32766 is about 0.146; less 1 % and multiplied by the range
// again, it gives 0.99 x 4800 = 4752.
TEST_P(ManyRecords, ThirtyTwoThousandSevenHundredSixtySevenAreDrawnAndOneMoreOverflowsBeforeTheClear) {
  if (GetParam() == testing::RecordsetSource::Postgres && !testing::testServer())
    GTEST_SKIP() << "no PostgreSQL test server: TESSIL_TEST_POSTGRES is not set";
  plot(points(32767));
  EXPECT_EQ(surface_.lines().size(), 32766u);
  // So wide a range scales by less than 10 units per x, and the shared mapping then keeps
  // the far end 1 % of the width inside the right edge.
  EXPECT_FLOAT_EQ(surface_.lines().back().x2, 4752);
  // Emptied so that the final check sees only the second plot; a cls from it would mean the old
  // picture was lost before the count overflowed.
  surface_.events.clear();
  EXPECT_EQ(errorOf([&] { plot(points(32768)); }), number(ErrorNumber::Overflow));
  EXPECT_TRUE(surface_.events.empty());
}

INSTANTIATE_TEST_SUITE_P(EverySource, ManyRecords,
                         ::testing::Values(testing::RecordsetSource::Memory, testing::RecordsetSource::Sqlite,
                                           testing::RecordsetSource::Postgres),
                         [](const auto& info) { return testing::sourceName(info.param); });

}  // namespace
}  // namespace tessil
