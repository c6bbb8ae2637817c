// busquedas: columnMax and columnMin over one field, their errors and where they leave the records.
#include <gtest/gtest.h>

#include "plot/column_extremes.h"
#include "tests/plot/recordset_plot_support.h"
#include "tests/support/recordset_sources.h"

namespace tessil {
namespace {

using platform::ErrorNumber;
using platform::Variant;
using plot::busquedas::columnMax;
using plot::busquedas::columnMin;
using testing::errorOf;
using testing::number;

// Checks the largest and smallest value of one recordset field, first over plain lists of numbers,
// then over input that must fail, and last over recordsets from different sources. Each search
// rewinds to the first record, reads to the end and leaves the recordset there, so two searches
// can follow each other on the same object without a reset between them. When a search fails, the
// recordset stays on the record it had reached, and the failure tests read that record to see how
// far it got.
struct ExtremesCase {
  std::vector<double> values;
  double max;
  double min;
};

class ColumnExtremes : public ::testing::TestWithParam<ExtremesCase> {};

// The values go into field 1, and field 0 is a constant 0, so searching the wrong field would
// return 0. The second search starts past the end and finds the minimum only because it moves back
// to the first record.
TEST_P(ColumnExtremes, FindTheExtremeOfEveryRecordAndEndPastTheLast) {
  std::vector<std::pair<int32_t, double>> records;
  for (double v : GetParam().values) records.emplace_back(0, v);
  const auto recordset = testing::memoryRecords(records);
  EXPECT_EQ(columnMax(recordset, 1), GetParam().max);
  EXPECT_TRUE(recordset->eof());
  EXPECT_EQ(columnMin(recordset, 1), GetParam().min);
  EXPECT_TRUE(recordset->eof());
}

// For 1, 9, 4, 12, 0, -3, 8, comparing with the first value alone would end on 8 as the maximum
// instead of 12. The all-negative list would give a maximum of 0 if the running extreme started
// from zero.
INSTANTIATE_TEST_SUITE_P(Values, ColumnExtremes,
                         ::testing::Values(ExtremesCase{{3, 7, 5}, 7, 3}, ExtremesCase{{7, 5, 3}, 7, 3},
                                           ExtremesCase{{5, 3, 7}, 7, 3}, ExtremesCase{{3, 5, 7}, 7, 3},
                                           // Each value meets the running extreme, not the first.
                                           ExtremesCase{{1, 9, 4, 12, 0, -3, 8}, 12, -3}, ExtremesCase{{4, 4, 4}, 4, 4},
                                           ExtremesCase{{-2, -9, -4}, -2, -9}, ExtremesCase{{42}, 42, 42}));

// The 9 in the third record is never reached: the search stops on the null, and the current record
// is still that one afterwards.
TEST(ColumnExtremesFailures, ANullFailsOnItsOwnRecordAfterTheEarlierOnesWereVisited) {
  std::vector<platform::MemoryRecordset::Row> rows = {{Variant::real(1)}, {Variant::null()}, {Variant::real(9)}};
  const auto records = std::make_shared<platform::MemoryRecordset>(1, std::move(rows));
  EXPECT_EQ(errorOf([&] { columnMax(records, 0); }), number(ErrorNumber::InvalidUseOfNull));
  EXPECT_TRUE(records->fields().item(0).value().isNull());
  EXPECT_EQ(errorOf([&] { columnMin(records, 0); }), number(ErrorNumber::InvalidUseOfNull));
  EXPECT_TRUE(records->fields().item(0).value().isNull());
}

// Compared as text, "3" would beat "12.5"; the expected 12.5 shows that the comparison is numeric.
TEST(ColumnExtremesFailures, TextCountsWhenItIsANumberAndIsATypeMismatchWhenNot) {
  std::vector<platform::MemoryRecordset::Row> rows = {{Variant::string(u"12.5")}, {Variant::longInteger(3)}};
  const auto numeric = std::make_shared<platform::MemoryRecordset>(1, std::move(rows));
  EXPECT_EQ(columnMax(numeric, 0), 12.5);
  rows = {{Variant::longInteger(3)}, {Variant::string(u"doce")}};
  const auto words = std::make_shared<platform::MemoryRecordset>(1, std::move(rows));
  EXPECT_EQ(errorOf([&] { columnMin(words, 0); }), number(ErrorNumber::TypeMismatch));
}

TEST(ColumnExtremesFailures, NoRecordsNoFieldAndNoObjectFailAtTheFirstStep) {
  const auto empty = testing::memoryRecords({});
  EXPECT_EQ(errorOf([&] { columnMax(empty, 1); }), number(ErrorNumber::NoCurrentRecord));
  EXPECT_EQ(errorOf([&] { columnMin(empty, 1); }), number(ErrorNumber::NoCurrentRecord));
  const auto records = testing::memoryRecords({{0, 1}, {1000, 2}});
  // Starting from the second record makes the rewind visible: the value read after the failure is
  // 1, from the first record, and not 2.
  records->moveNext();
  EXPECT_EQ(errorOf([&] { columnMax(records, 2); }), number(ErrorNumber::ItemNotFound));
  // It had moved to the first record before the lookup failed.
  EXPECT_EQ(platform::toDouble(records->fields().item(1).value()), 1);
  EXPECT_EQ(errorOf([&] { columnMin(nullptr, 1); }), number(ErrorNumber::ObjectVariableNotSet));
}

class ColumnExtremesFromEverySource : public ::testing::TestWithParam<testing::RecordsetSource> {};

// A source that is not available skips the test with its reason instead of failing it. The last
// search uses field 0, whose values are the x column 0 to 3000.
TEST_P(ColumnExtremesFromEverySource, SearchTheQueryResult) {
  testing::RecordsetMaker maker(GetParam());
  std::string reason;
  if (!maker.available(reason)) GTEST_SKIP() << reason;
  const auto records = maker.open({{0, 5}, {1000, -2.5}, {2000, 15.25}, {3000, 10}});
  EXPECT_EQ(columnMax(records, 1), 15.25);
  EXPECT_EQ(columnMin(records, 1), -2.5);
  EXPECT_EQ(columnMax(records, 0), 3000);
  EXPECT_TRUE(records->eof());
}

INSTANTIATE_TEST_SUITE_P(EverySource, ColumnExtremesFromEverySource,
                         ::testing::Values(testing::RecordsetSource::Memory, testing::RecordsetSource::Sqlite,
                                           testing::RecordsetSource::Postgres),
                         [](const auto& info) { return testing::sourceName(info.param); });

}  // namespace
}  // namespace tessil
