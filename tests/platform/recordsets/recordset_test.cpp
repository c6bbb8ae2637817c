// Moves, field lookup and the errors without a current record, the same from every source.
#include <gtest/gtest.h>

#include <functional>

#include "platform/recordsets/memory_recordset.h"
#include "platform/recordsets/recordset.h"
#include "platform/runtime/runtime_error.h"
#include "tests/support/error_of.h"
#include "tests/support/recordset_sources.h"

namespace tessil {
namespace {

using platform::ErrorNumber;
using platform::RecordsetRef;
using platform::RuntimeError;
using testing::errorOf;
using testing::RecordsetMaker;
using testing::RecordsetSource;

// The shared errorOf gives the error's number alone, so these are plain numbers to compare with
// it.
constexpr int32_t kNoCurrentRecord = static_cast<int32_t>(ErrorNumber::NoCurrentRecord);
constexpr int32_t kItemNotFound = static_cast<int32_t>(ErrorNumber::ItemNotFound);

// Runs each test once for every source listed in the instantiation below, so a test here may rely
// only on what the sources have in common.
class RecordsetMoves : public ::testing::TestWithParam<RecordsetSource> {
 protected:
  // A source that cannot be used on this machine skips its tests with the maker's reason instead
  // of failing them.
  void SetUp() override {
    std::string reason;
    if (!maker_.available(reason)) GTEST_SKIP() << reason;
  }

  // Reads the current record at the time of the call. Converting to double lets one expectation
  // serve sources that hold the same number in different variant types.
  static double x(const RecordsetRef& records) { return platform::toDouble(records->fields().item(0).value()); }
  static double y(const RecordsetRef& records) { return platform::toDouble(records->fields().item(1).value()); }

  // gtest sets the parameter before it constructs the fixture, so GetParam() can be used in an
  // initializer.
  RecordsetMaker maker_{GetParam()};
};

TEST_P(RecordsetMoves, StandsOnTheFirstRecordAndVisitsEachInOrder) {
  // The x values are out of order on purpose: a source that sorted its rows would fail.
  const auto records = maker_.open({{2000, 1.5}, {0, -4}, {1000, 9}});
  EXPECT_EQ(records->fields().count(), 2);
  std::vector<std::pair<double, double>> seen;
  while (!records->eof()) {
    seen.emplace_back(x(records), y(records));
    records->moveNext();
  }
  EXPECT_EQ(seen, (std::vector<std::pair<double, double>>{{2000, 1.5}, {0, -4}, {1000, 9}}));
  // Past the end there is no current record to read or to move from.
  EXPECT_EQ(errorOf([&] { records->fields().item(0).value(); }), kNoCurrentRecord);
  // The refused move changes nothing: the recordset is still at its end afterwards.
  EXPECT_EQ(errorOf([&] { records->moveNext(); }), kNoCurrentRecord);
  EXPECT_TRUE(records->eof());
}

TEST_P(RecordsetMoves, MoveLastAndMoveFirstReachTheEndsFromAnywhere) {
  const auto records = maker_.open({{0, 5}, {1000, 15}, {3000, 25}});
  records->moveLast(0);
  EXPECT_EQ(x(records), 3000);
  EXPECT_EQ(y(records), 25);
  // Repeated while already on the last record, where it has to stay and not run past the end.
  records->moveLast(0);
  EXPECT_EQ(x(records), 3000);
  records->moveNext();
  EXPECT_TRUE(records->eof());
  // The end is not final: moveFirst makes a record current again.
  records->moveFirst();
  EXPECT_FALSE(records->eof());
  EXPECT_EQ(x(records), 0);
  records->moveNext();
  EXPECT_EQ(x(records), 1000);
  records->moveFirst();
  EXPECT_EQ(y(records), 5);
  records->moveNext();
  records->moveLast(0);
  EXPECT_EQ(y(records), 25);
  // A second holder shares the position.
  const RecordsetRef other = records;
  // RecordsetRef is a handle to one shared object, so a move through the copy shows through
  // `records`.
  other->moveFirst();
  EXPECT_EQ(x(records), 0);
}

TEST_P(RecordsetMoves, OneRecordIsBothFirstAndLast) {
  const auto records = maker_.open({{7000, 3}});
  // The recordset already stands on this record, so both moves have to leave it there.
  records->moveLast(0);
  EXPECT_EQ(x(records), 7000);
  records->moveFirst();
  EXPECT_EQ(x(records), 7000);
  records->moveNext();
  EXPECT_TRUE(records->eof());
}

TEST_P(RecordsetMoves, AnEmptyResultHasNoCurrentRecord) {
  // Opening succeeds without rows; it is the moves that fail, even moveFirst, which has no record
  // to stand on.
  const auto records = maker_.open({});
  EXPECT_TRUE(records->eof());
  EXPECT_EQ(errorOf([&] { records->moveFirst(); }), kNoCurrentRecord);
  EXPECT_EQ(errorOf([&] { records->moveLast(0); }), kNoCurrentRecord);
  EXPECT_EQ(errorOf([&] { records->moveNext(); }), kNoCurrentRecord);
  EXPECT_TRUE(records->eof());
}

TEST_P(RecordsetMoves, AnOrdinalWithNoFieldIsNotFoundAndLeavesThePosition) {
  const auto records = maker_.open({{0, 5}, {1000, 15}});
  records->moveNext();
  // With two fields the valid ordinals are 0 and 1. The cases are the first one past them, the
  // first one below, and both ends of the 16-bit range.
  for (int16_t ordinal : {int16_t{2}, int16_t{-1}, int16_t{32767}, int16_t{-32768}})
    EXPECT_EQ(errorOf([&] { records->fields().item(ordinal); }), kItemNotFound) << ordinal;
  // Still the second record, so a failed lookup has not moved the recordset.
  EXPECT_EQ(x(records), 1000);
}

INSTANTIATE_TEST_SUITE_P(EverySource, RecordsetMoves,
                         ::testing::Values(RecordsetSource::Memory, RecordsetSource::Sqlite, RecordsetSource::Postgres),
                         [](const auto& info) { return testing::sourceName(info.param); });

// The two failures are kept apart: a null reference is an object that was not set, while an object
// of another class is a type mismatch.
TEST(RecordsetObject, NoObjectIsError91AndAnotherObjectError13) {
  EXPECT_EQ(errorOf([] { platform::asRecordset(nullptr); }), static_cast<int32_t>(ErrorNumber::ObjectVariableNotSet));
  const platform::ObjectRef notARecordset = std::make_shared<platform::BinaryValue>(std::vector<uint8_t>{1});
  EXPECT_EQ(errorOf([&] { platform::asRecordset(notARecordset); }), static_cast<int32_t>(ErrorNumber::TypeMismatch));
}

TEST(MemoryRecordset, KeepsTheVariantsAsGivenAndRefusesRaggedRows) {
  using platform::Variant;
  // The integer stays an Integer below and is not widened to the Long that a database source
  // gives.
  platform::MemoryRecordset records({{Variant::integer(1234), Variant::null(), Variant::string(u"tres")}});
  EXPECT_EQ(records.fields().count(), 3);
  EXPECT_EQ(records.fields().item(0).value().type(), platform::VariantType::Integer);
  EXPECT_TRUE(records.fields().item(1).value().isNull());
  EXPECT_EQ(records.fields().item(2).value().asString(), u"tres");
  // The second row has no fields where the first has one, and the constructor refuses the rows
  // before any record can be read.
  EXPECT_EQ(errorOf([] {
              platform::MemoryRecordset({{Variant::integer(1)}, {}});
            }),
            static_cast<int32_t>(ErrorNumber::InvalidPropertyValue));
}

}  // namespace
}  // namespace tessil
