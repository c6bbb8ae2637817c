// When the pixel-run reduction can be had in PostgreSQL's SQL, and when the rows must come
// to the reducer instead.
#include "reduce/postgres_reduction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessil::plot {
namespace {

using Number = platform::SqlField::Number;

// Shared by both tests, so in the table of cases the outcome varies with the fields and the y
// index alone.
const ColumnFormula kFormula{1000, 0, 2.5, 15, 400};

// yField counts from 0 into fields, and x is the first field: with {ms, v} and yField 1, y is v.
// inSql tells whether a reduction is expected.
struct Case {
  const char* what;
  std::vector<platform::SqlField> fields;
  int16_t yField;
  bool inSql;
};

// A type of Other refuses only as x or y, but a missing name refuses even on a field that is
// neither: there y is field 2 and the nameless one is field 1. Two fields named v would leave
// q."v" ambiguous.
TEST(PostgresReduction, IsRefusedWhereTheServerCannotReproduceTheColumnsOfEveryRow) {
  const std::vector<Case> cases{
      {"integer x, numeric y", {{"ms", Number::Integer}, {"v", Number::Exact}}, 1, true},
      {"double x, integer y", {{"t", Number::Exact}, {"v", Number::Integer}}, 1, true},
      {"x of another type", {{"at", Number::Other}, {"v", Number::Exact}}, 1, false},
      {"y of another type", {{"ms", Number::Integer}, {"v", Number::Other}}, 1, false},
      {"another field of another type", {{"ms", Number::Integer}, {"v", Number::Exact}, {"n", Number::Other}}, 1, true},
      {"y beyond the fields", {{"ms", Number::Integer}, {"v", Number::Exact}}, 2, false},
      {"negative y", {{"ms", Number::Integer}, {"v", Number::Exact}}, -1, false},
      {"a field without a name", {{"ms", Number::Integer}, {"", Number::Exact}, {"v", Number::Exact}}, 2, false},
      {"two fields of one name", {{"v", Number::Integer}, {"v", Number::Exact}}, 1, false},
      {"no fields", {}, 0, false},
  };
  for (const auto& c : cases) {
    // The query text is the same for every case and names none of the fields, so the answer has to
    // come from the field list.
    const auto reduction = postgresReduction(kFormula, c.yField, "SELECT 1", c.fields);
    EXPECT_EQ(reduction.has_value(), c.inSql) << c.what;
  }
}

TEST(PostgresReduction, ItsStatementsQuoteTheFieldsAndReadTheQueryAsGiven) {
  const std::string query = "SELECT ms, \"v\"\"1\" FROM onda ORDER BY ms";
  const auto reduction = postgresReduction(kFormula, 1, query, {{"ms", Number::Integer}, {"v\"1", Number::Exact}});
  // Stops here when empty, since the lines below dereference it.
  ASSERT_TRUE(reduction);
  // A quote inside a name is doubled within the quoted identifier: v"1 becomes "v""1".
  EXPECT_NE(reduction->columns.find("q.\"v\"\"1\""), std::string::npos) << reduction->columns;
  EXPECT_NE(reduction->columns.find("q.\"ms\""), std::string::npos) << reduction->columns;
  // The newline before the parenthesis keeps a query ending in a -- comment from swallowing it.
  for (const std::string* statement : {&reduction->columns, &reduction->groups, &reduction->runs})
    EXPECT_NE(statement->find("(" + query + "\n) AS q"), std::string::npos) << *statement;
  // The groups and the runs are both over the very rows the columns give.
  EXPECT_NE(reduction->groups.find(reduction->columns), std::string::npos);
  EXPECT_NE(reduction->runs.find(reduction->columns), std::string::npos);
}

}  // namespace
}  // namespace tessil::plot
