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

namespace {

// The parts of a view's statements over one query.
struct ViewParts {
  bool postgres;
  std::string field, x, y;
  std::string isGap, notGap;
  // The query's rows within the reading bounds, as a FROM and the start of a WHERE.
  std::string query;
  std::string bounds;
  std::string low, high;
  std::string fieldFrom, fieldTo, beforeFirst = " ORDER BY ", afterFirst = " ORDER BY ";
};

ViewParts viewParts(ViewDialect dialect, const std::string& sql, const std::string& xName, const std::string& yName,
                    const ViewColumns& columns, double xDivisor) {
  ViewParts parts;
  const bool postgres = parts.postgres = dialect == ViewDialect::PostgreSQL;
  // The rows are bounded by the field itself, so an index on it serves; only what is
  // selected is divided.
  parts.field = postgres ? "q." + quoted(xName) + "::float8" : "q." + quoted(xName);
  const std::string& field = parts.field;
  parts.x = xDivisor == 1 ? field : "(" + field + " / " + number(dialect, xDivisor) + ")";
  const std::string& y = parts.y = postgres ? "q." + quoted(yName) + "::float8" : "q." + quoted(yName);
  // SQLite keeps no NaN: it stores and gives NULL for one.
  parts.isGap = postgres ? "(" + y + " IS NULL OR " + y + " = 'NaN'::float8)" : "(" + y + " IS NULL)";
  parts.notGap = y + " IS NOT NULL" + (postgres ? " AND " + y + " <> 'NaN'::float8" : "");
  parts.query = " FROM (" + sql + "\n) AS q WHERE ";
  // The field's bounds a hair wider than the view's reading bounds times the divisor: a row
  // the product's rounding would keep out lies two pixels past the edge columns all the same.
  const auto fieldBound = [&](double bound, double outward) {
    const double scaled = bound * xDivisor;
    return xDivisor == 1 ? scaled : scaled + outward * std::abs(scaled) * 1e-12;
  };
  const double lowBound = fieldBound(columns.readFrom(), -1);
  const double highBound = fieldBound(columns.readTo(), 1);
  parts.low = number(dialect, lowBound);
  parts.high = number(dialect, highBound);
  // The server cannot answer a condition on the field cast to a double from an index on the
  // field: each bound comes again on the field as it is, widened to an integer, which the
  // bound on the cast implies for a field of any number type and which such an index
  // answers. For the same reason the neighbours are ordered by the field as it is first,
  // which orders them as the cast does but among values that one double holds (integers
  // beyond 2^53).
  if (postgres) {
    const std::string asItIs = "q." + quoted(xName);
    if (const auto bound = integerBeyond(lowBound, true)) parts.fieldFrom = " AND " + asItIs + " >= " + *bound;
    if (const auto bound = integerBeyond(highBound, false)) parts.fieldTo = " AND " + asItIs + " <= " + *bound;
    if (const auto bound = integerBeyond(lowBound, false))
      parts.beforeFirst = " AND " + asItIs + " <= " + *bound + parts.beforeFirst;
    if (const auto bound = integerBeyond(highBound, true))
      parts.afterFirst = " AND " + asItIs + " >= " + *bound + parts.afterFirst;
    parts.beforeFirst += asItIs + " DESC, ";
    parts.afterFirst += asItIs + ", ";
  }
  parts.bounds =
      " AND " + field + " >= " + parts.low + " AND " + field + " <= " + parts.high + parts.fieldFrom + parts.fieldTo;
  return parts;
}

// A sorted list of doubles as a PostgreSQL array of double precision.
std::string doubleArray(const std::vector<double>& values) {
  std::string text = "'{";
  for (std::size_t i = 0; i < values.size(); ++i) {
    char value[40];
    std::snprintf(value, sizeof value, "%.17g", values[i]);
    if (i > 0) text += ',';
    text += value;
  }
  return text + "}'::float8[]";
}

}  // namespace

ViewStatement viewStatement(ViewDialect dialect, const std::string& sql, const std::string& xName,
                            const std::string& yName, const ViewColumns& columns, double xDivisor, ViewGaps gaps,
                            const std::vector<double>& breaks) {
  const ViewParts parts = viewParts(dialect, sql, xName, yName, columns, xDivisor);
  const bool postgres = parts.postgres;
  const std::string &field = parts.field, &x = parts.x, &y = parts.y;
  const bool passedOver = gaps == ViewGaps::PassedOver;
  const bool refused = gaps == ViewGaps::Refused;
  const std::string from = parts.query + parts.notGap;
  // Refused, the rows in range come with their gaps; taken as breaks, the gaps come from
  // viewGapStatement instead. The neighbours come with theirs unless passed over.
  const std::string inRange = (refused ? parts.query + (postgres ? "true" : "1") : from) + parts.bounds;
  const std::string neighbours = passedOver ? from : parts.query + (postgres ? "true" : "1");
  // PostgreSQL gives a NULL and a NaN alike as NaN: refused, a row counts its NULLs.
  const std::string gapCounts = refused && postgres ? ", CASE WHEN " + y + " IS NULL THEN 1 ELSE 0 END" : "";
  // Of equal x the line leaves the left side from the highest y and enters the right side
  // at the lowest; a gap among them comes first, so the line leaves from a row that is not
  // one where there is one, and enters at the gap.
  const std::string gapFirst = passedOver ? "" : parts.isGap + ", ";
  const std::string gapFirstDown = passedOver ? "" : parts.isGap + " DESC, ";
  const std::string before = "SELECT * FROM (SELECT " + x + " AS x, " + y + " AS y" + gapCounts + neighbours + " AND " +
                             field + " < " + parts.low + parts.beforeFirst + field + " DESC, " + gapFirst +
                             "2 DESC LIMIT 1) AS b";
  const std::string after = "SELECT * FROM (SELECT " + x + " AS x, " + y + " AS y" + gapCounts + neighbours + " AND " +
                            field + " > " + parts.high + parts.afterFirst + field + ", " + gapFirstDown +
                            "2 LIMIT 1) AS a";
  ViewStatement statement;
  statement.countsGaps = !gapCounts.empty();
  if (!postgres || columns.logarithmic()) {
    statement.sql = "SELECT " + x + " AS x, " + y + " AS y" + gapCounts + inRange + "\nUNION ALL " + before +
                    "\nUNION ALL " + after;
    return statement;
  }
  // The column exactly as ViewColumns works it out for a place within the cut's box, which
  // every row within the reading bounds has.
  const std::string margin = number(dialect, kChartClipMargin);
  std::string column = "floor((((r.x - " + number(dialect, columns.origin()) + ") * " +
                       number(dialect, columns.scale()) + " + " + margin + ") - " + margin + ")::float4::float8 / " +
                       number(dialect, platform::kTwipsPerPixel) + ")";
  // Split at the breaks, a row of a break's x after it.
  if (gaps == ViewGaps::Breaks && !breaks.empty()) column += ", width_bucket(r.x, " + doubleArray(breaks) + ")";
  // Per column its first and last row in x order, its lowest y (of equal y the lowest x)
  // and its highest (of equal y the lowest x); the two neighbours as four equal pairs.
  // Refused, a column with a gap is refused whatever its four rows: it counts its NULLs,
  // and a NaN, above every number, comes as its highest y.
  const auto pair = [](const std::string& aggregate) { return "(" + aggregate + ")[1], (" + aggregate + ")[2]"; };
  const std::string counts = refused ? ", count(*) - count(r.y)" : "";
  const std::string neighbourCounts = refused ? ", tessil_null" : "";
  const std::string neighbourNames = refused ? "(x, y, tessil_null)" : "";
  statement.sql = "SELECT " + pair("min(ARRAY[r.x, r.y])") + ", " + pair("max(ARRAY[r.x, r.y])") + ", " +
                  "(min(ARRAY[r.y, r.x]))[2], (min(ARRAY[r.y, r.x]))[1], -(max(ARRAY[r.y, -r.x]))[2], " +
                  "(max(ARRAY[r.y, -r.x]))[1]" + counts + " FROM (SELECT " + x + " AS x, " + y + " AS y" + inRange +
                  ") AS r GROUP BY " + column + "\nUNION ALL SELECT x, y, x, y, x, y, x, y" + neighbourCounts +
                  " FROM (" + before + "\nUNION ALL " + after + ") AS n" + neighbourNames;
  statement.pairsPerRow = 4;
  return statement;
}

std::string viewGapStatement(ViewDialect dialect, const std::string& sql, const std::string& xName,
                             const std::string& yName, const ViewColumns& columns, double xDivisor) {
  const ViewParts parts = viewParts(dialect, sql, xName, yName, columns, xDivisor);
  return "SELECT DISTINCT " + parts.x + " AS x" + parts.query + parts.isGap + parts.bounds;
}

}  // namespace tessil::plot
