// The view's statements in SQLite's and PostgreSQL's SQL.
#include "reduce/view_statement.h"

#include <cmath>
#include <cstdio>
#include <optional>

#include "platform/elements/element.h"

namespace tessil::plot {

namespace {

std::string number(ViewDialect dialect, double value) {
  if (std::isinf(value)) {
    if (dialect == ViewDialect::PostgreSQL) return value < 0 ? "'-Infinity'::float8" : "'Infinity'::float8";
    return value < 0 ? "-9e999" : "9e999";
  }
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  if (dialect == ViewDialect::PostgreSQL) return std::string("'") + text + "'::float8";
  // SQLite reads a constant without a point or an exponent as an integer.
  std::string constant = text;
  if (constant.find_first_of(".eEn") == std::string::npos) constant += ".0";
  return constant;
}

// An integer at or beyond `value` (below it when `down`), written as a constant of SQL's
// integer or numeric types; none where a double no longer holds every integer.
std::optional<std::string> integerBeyond(double value, bool down) {
  if (!std::isfinite(value) || std::fabs(value) >= 0x1p53) return std::nullopt;
  return std::to_string(static_cast<long long>(down ? std::floor(value) : std::ceil(value)));
}

std::string quoted(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace

ViewStatement viewStatement(ViewDialect dialect, const std::string& sql, const std::string& xName,
                            const std::string& yName, const ViewColumns& columns, double xDivisor) {
  const bool postgres = dialect == ViewDialect::PostgreSQL;
  // The rows are bounded by the field itself, so an index on it serves; only what is
  // selected is divided.
  const std::string field = postgres ? "q." + quoted(xName) + "::float8" : "q." + quoted(xName);
  const std::string x = xDivisor == 1 ? field : "(" + field + " / " + number(dialect, xDivisor) + ")";
  const std::string y = postgres ? "q." + quoted(yName) + "::float8" : "q." + quoted(yName);
  const std::string from =
      " FROM (" + sql + "\n) AS q WHERE " + y + " IS NOT NULL" + (postgres ? " AND " + y + " <> 'NaN'::float8" : "");
  // The field's bounds a hair wider than the view's reading bounds times the divisor: a row
  // the product's rounding would keep out lies two pixels past the edge columns all the same.
  const auto fieldBound = [&](double bound, double outward) {
    const double scaled = bound * xDivisor;
    return xDivisor == 1 ? scaled : scaled + outward * std::abs(scaled) * 1e-12;
  };
  const double lowBound = fieldBound(columns.readFrom(), -1);
  const double highBound = fieldBound(columns.readTo(), 1);
  const std::string low = number(dialect, lowBound);
  const std::string high = number(dialect, highBound);
  // The server cannot answer a condition on the field cast to a double from an index on the
  // field: each bound comes again on the field as it is, widened to an integer, which the
  // bound on the cast implies for a field of any number type and which such an index
  // answers. For the same reason the neighbours are ordered by the field as it is first,
  // which orders them as the cast does but among values that one double holds (integers
  // beyond 2^53).
  std::string fieldFrom, fieldTo, beforeFirst = " ORDER BY ", afterFirst = " ORDER BY ";
  if (postgres) {
    const std::string asItIs = "q." + quoted(xName);
    if (const auto bound = integerBeyond(lowBound, true)) fieldFrom = " AND " + asItIs + " >= " + *bound;
    if (const auto bound = integerBeyond(highBound, false)) fieldTo = " AND " + asItIs + " <= " + *bound;
    if (const auto bound = integerBeyond(lowBound, false))
      beforeFirst = " AND " + asItIs + " <= " + *bound + beforeFirst;
    if (const auto bound = integerBeyond(highBound, true)) afterFirst = " AND " + asItIs + " >= " + *bound + afterFirst;
    beforeFirst += asItIs + " DESC, ";
    afterFirst += asItIs + ", ";
  }
  const std::string inRange =
      from + " AND " + field + " >= " + low + " AND " + field + " <= " + high + fieldFrom + fieldTo;
  // Of equal x the line leaves the left side from the highest y and enters the right side
  // at the lowest.
  const std::string before = "SELECT * FROM (SELECT " + x + " AS x, " + y + " AS y" + from + " AND " + field + " < " +
                             low + beforeFirst + field + " DESC, 2 DESC LIMIT 1) AS b";
  const std::string after = "SELECT * FROM (SELECT " + x + " AS x, " + y + " AS y" + from + " AND " + field + " > " +
                            high + afterFirst + field + ", 2 LIMIT 1) AS a";
  ViewStatement statement;
  if (!postgres || columns.logarithmic()) {
    statement.sql =
        "SELECT " + x + " AS x, " + y + " AS y" + inRange + "\nUNION ALL " + before + "\nUNION ALL " + after;
    return statement;
  }
  // The column exactly as ViewColumns works it out for a place within the cut's box, which
  // every row within the reading bounds has.
  const std::string margin = number(dialect, kChartClipMargin);
  const std::string column = "floor((((r.x - " + number(dialect, columns.origin()) + ") * " +
                             number(dialect, columns.scale()) + " + " + margin + ") - " + margin +
                             ")::float4::float8 / " + number(dialect, platform::kTwipsPerPixel) + ")";
  // Per column its first and last row in x order, its lowest y (of equal y the lowest x)
  // and its highest (of equal y the lowest x); the two neighbours as four equal pairs.
  const auto pair = [](const std::string& aggregate) { return "(" + aggregate + ")[1], (" + aggregate + ")[2]"; };
  statement.sql =
      "SELECT " + pair("min(ARRAY[r.x, r.y])") + ", " + pair("max(ARRAY[r.x, r.y])") + ", " +
      "(min(ARRAY[r.y, r.x]))[2], (min(ARRAY[r.y, r.x]))[1], -(max(ARRAY[r.y, -r.x]))[2], (max(ARRAY[r.y, -r.x]))[1]" +
      " FROM (SELECT " + x + " AS x, " + y + " AS y" + inRange + ") AS r GROUP BY " + column +
      "\nUNION ALL SELECT x, y, x, y, x, y, x, y FROM (" + before + "\nUNION ALL " + after + ") AS n";
  statement.pairsPerRow = 4;
  return statement;
}

}  // namespace tessil::plot
