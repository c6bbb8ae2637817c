// The pixel columns and the runs of PixelRunReduction as PostgreSQL computes them.
#include "reduce/postgres_reduction.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/runtime/exact_number_text.h"

namespace tessil::plot {

namespace {

using Number = platform::SqlField::Number;

// A double as an SQL constant of type double precision that reads back exactly.
std::string doubleConstant(double value) { return "'" + platform::exactNumberText(value) + "'::float8"; }

std::string quotedName(const std::string& name) {
  std::string quoted = "\"";
  for (char c : name) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// A field as a double, or NULL where the reduction leaves the row as it is: a NULL, and a
// value beyond 1e300 (a double there may not survive the arithmetic below unchecked, and
// a numeric there may not convert at all; NaN fails the comparison too).
std::string fieldAsDouble(const std::string& field, Number number) {
  if (number == Number::Integer) return field + "::float8";
  return "CASE WHEN abs(" + field + ") < '1e300'::float8 THEN " + field + "::float8 END";
}

// The query's rows with their y and pixel column (tessil_y, tessil_c; NULL where the
// reduction keeps the row as it is).
std::string columnsSql(const ColumnFormula& formula, const std::string& sql, const platform::SqlField& xField,
                       const platform::SqlField& yField) {
  // One projection over the query's rows. Its expressions repeat x and t rather than
  // computing them in layers of their own: a layer costs more per row than the repeats.
  const std::string x = "((" + fieldAsDouble("q." + quotedName(xField.name), xField.number) + ") / " +
                        doubleConstant(formula.xDivisor) + ")";
  const std::string y = fieldAsDouble("q." + quotedName(yField.name), yField.number);
  // |x - lowX| below this keeps t finite, whatever scaleX is.
  const std::string bound = doubleConstant(1e300 / std::max(std::fabs(formula.scaleX), 1.0));
  const std::string lowX = doubleConstant(formula.lowX);
  const std::string width = doubleConstant(formula.pixelWidth);
  const std::string t = "((" + x + " - " + lowX + ") * " + doubleConstant(formula.scaleX) + ")";
  const std::string clamped = "least(" + width + ", greatest('-1'::float8, floor(" + t + "::float4::float8 / " +
                              doubleConstant(formula.unitsPerPixel) + ")))";
  // An integer x, below 2^63 and divided by at least 1, is within 1e19 of a lowX below 1e16,
  // and differs from it by 0 or by more than 1e-22 (as doubles, for a divisor up to 1e6).
  // With scaleX in these bounds, t is then 0 or between 1e-42 and 1e37 in magnitude, where
  // the server's arithmetic and its cast to real neither raise nor differ from the rules
  // below, so only NULLs need a test of their own.
  const double scale = std::fabs(formula.scaleX);
  if (xField.number == Number::Integer && formula.xDivisor >= 1 && formula.xDivisor <= 1e6 &&
      std::fabs(formula.lowX) <= 1e16 && scale >= 1e-20 && scale <= 1e18) {
    const std::string column =
        "CASE WHEN q." + quotedName(xField.name) + " IS NULL OR (" + y + ") IS NULL THEN NULL ELSE " + clamped + " END";
    return y + " AS tessil_y, " + column + " AS tessil_c FROM (" + sql + "\n) AS q";
  }
  // The column as PixelColumns works it out. The outer CASE keeps t from being computed
  // where the server would raise instead of giving infinity. A t that single precision
  // cannot hold makes the draw fail on that row, which is therefore kept; far outside the
  // surface the column is an edge's; near zero, where a cast to real would underflow,
  // single precision gives -0, 0 or a negative below -2^-150.
  const std::string column = "CASE WHEN " + x + " IS NULL OR (" + y + ") IS NULL OR abs(" + x + " - " + lowX +
                             ") >= " + bound + " THEN NULL ELSE CASE WHEN abs(" + t +
                             ") >= '3.4028235677973366e38'::float8 THEN NULL"
                             " WHEN " +
                             t +
                             " < '-1e30'::float8 THEN '-1'::float8"
                             " WHEN " +
                             t + " > '1e30'::float8 THEN " + width + " WHEN abs(" + t +
                             ") < '1e-30'::float8 THEN CASE WHEN " + t +
                             " < '-7.006492321624085e-46'::float8 THEN '-1'::float8"
                             " ELSE '0'::float8 END"
                             " ELSE " +
                             clamped + " END END";
  return y + " AS tessil_y, " + column + " AS tessil_c FROM (" + sql + "\n) AS q";
}

}  // namespace

std::optional<platform::SqlReduction> postgresReduction(const ColumnFormula& formula, int16_t yField,
                                                        const std::string& sql,
                                                        const std::vector<platform::SqlField>& fields) {
  if (fields.empty() || yField < 0 || static_cast<std::size_t>(yField) >= fields.size()) return std::nullopt;
  const platform::SqlField& x = fields.front();
  const platform::SqlField& y = fields[static_cast<std::size_t>(yField)];
  if (x.number == Number::Other || y.number == Number::Other) return std::nullopt;
  for (const auto& field : fields)
    if (field.name.empty() ||
        std::count_if(fields.begin(), fields.end(), [&](const auto& other) { return other.name == field.name; }) > 1)
      return std::nullopt;

  platform::SqlReduction reduction;
  reduction.columns = columnsSql(formula, sql, x, y);
  // Per column, the numbers of its first, last, first lowest and first highest rows and
  // its count of rows; the rows without a column make one group, the last field true.
  // The y of each of the four rows come too, for the rows fetched to be checked against.
  reduction.groups =
      "SELECT min(tessil_n), max(tessil_n), count(*), (min(ARRAY[tessil_y, tessil_n::float8]))[2]::bigint, "
      "(-(max(ARRAY[tessil_y, -tessil_n::float8]))[2])::bigint, tessil_c IS NULL, "
      "(min(ARRAY[tessil_n::float8, tessil_y]))[2], (max(ARRAY[tessil_n::float8, tessil_y]))[2], "
      "(min(ARRAY[tessil_y, tessil_n::float8]))[1], (max(ARRAY[tessil_y, -tessil_n::float8]))[1] "
      "FROM (SELECT row_number() OVER () AS tessil_n, " +
      reduction.columns + ") AS r GROUP BY tessil_c";
  reduction.yField = yField;
  // One window numbers the rows and looks back at the column before; a second carries the
  // start of each run forward; per run the first, last, first lowest and first highest;
  // then those rows of another reading of the query, numbered the same way, each with its
  // y in the first reading.
  reduction.runs =
      "WITH r AS (SELECT row_number() OVER w AS tessil_n, tessil_y, CASE WHEN tessil_c IS NULL OR tessil_c IS "
      "DISTINCT FROM lag(tessil_c) OVER w OR lag(tessil_n0) OVER w IS NULL THEN true END AS tessil_start FROM "
      "(SELECT 1 AS tessil_n0, " +
      reduction.columns +
      " OFFSET 0) AS c WINDOW w AS ()),\n"
      "g AS (SELECT tessil_n, tessil_y, max(CASE WHEN tessil_start THEN tessil_n END) OVER (ROWS UNBOUNDED PRECEDING) "
      "AS tessil_run FROM r),\n"
      "k AS (SELECT min(tessil_n) AS a, max(tessil_n) AS b, (min(ARRAY[tessil_y, tessil_n::float8]))[2]::bigint AS lo, "
      "(-(max(ARRAY[tessil_y, -tessil_n::float8]))[2])::bigint AS hi FROM g GROUP BY tessil_run)\n"
      "SELECT s.*, e.tessil_y AS tessil_expected FROM (SELECT row_number() OVER () AS tessil_n, q.* FROM (" +
      sql +
      "\n) AS q) AS s JOIN (SELECT tessil_n, tessil_y FROM g WHERE tessil_n IN (SELECT unnest(ARRAY[a, b, lo, hi]) "
      "FROM k)) AS e ON e.tessil_n = s.tessil_n ORDER BY s.tessil_n";
  return reduction;
}

}  // namespace tessil::plot
