// The view's statements in SQLite's and PostgreSQL's SQL.
#include "reduce/view_statement.h"

#include <cmath>
#include <cstdio>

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
  const std::string raw = "q." + quoted(xName);
  const std::string field = postgres ? raw + "::float8" : raw;
  const std::string x = xDivisor == 1 ? field : "(" + field + " / " + number(dialect, xDivisor) + ")";
  const std::string y = postgres ? "q." + quoted(yName) + "::float8" : "q." + quoted(yName);
  const std::string from =
      " FROM (" + sql + "\n) AS q WHERE " + y + " IS NOT NULL" + (postgres ? " AND " + y + " <> 'NaN'::float8" : "");
  // The field's bounds a hair wider than the view's reading bounds times the divisor: a row
  // the product's rounding would keep out lies two pixels off the image all the same.
  // PostgreSQL compares a field with a double only as a double, which no index on an integer
  // or numeric field serves: there the bounds are whole numbers, rounded outward, of a type
  // every numeric field compares with through its index, while they fit one. The same bounds
  // as doubles, which they imply, let the planner expect few rows, so that it groups them
  // in parallel where it reads many.
  struct Bound {
    std::string field, value, asDouble;
  };
  const auto fieldBound = [&](double bound, double outward) {
    double scaled = bound * xDivisor;
    if (xDivisor != 1) scaled += outward * std::abs(scaled) * 1e-12;
    if (postgres && std::abs(scaled) < 9e15) {
      const double whole = outward < 0 ? std::floor(scaled) : std::ceil(scaled);
      char text[40];
      std::snprintf(text, sizeof text, "'%.0f'::bigint", whole);
      return Bound{raw, text, number(dialect, whole)};
    }
    return Bound{field, number(dialect, scaled), ""};
  };
  const Bound low = fieldBound(columns.readFrom(), -1);
  const Bound high = fieldBound(columns.readTo(), 1);
  std::string inRange = from + " AND " + low.field + " >= " + low.value + " AND " + high.field + " <= " + high.value;
  if (!low.asDouble.empty()) inRange += " AND " + field + " >= " + low.asDouble;
  if (!high.asDouble.empty()) inRange += " AND " + field + " <= " + high.asDouble;
  // Of equal x the line leaves the left side from the highest y and enters the right side
  // at the lowest. The field's own order is its value's, so its index serves here too.
  const std::string before = "SELECT * FROM (SELECT " + x + " AS x, " + y + " AS y" + from + " AND " + low.field +
                             " < " + low.value + " ORDER BY " + raw + " DESC, 2 DESC LIMIT 1) AS b";
  const std::string after = "SELECT * FROM (SELECT " + x + " AS x, " + y + " AS y" + from + " AND " + high.field +
                            " > " + high.value + " ORDER BY " + raw + ", 2 LIMIT 1) AS a";
  ViewStatement statement;
  if (!postgres || columns.logarithmic()) {
    statement.sql =
        "SELECT " + x + " AS x, " + y + " AS y" + inRange + "\nUNION ALL " + before + "\nUNION ALL " + after;
    return statement;
  }
  // The column exactly as ViewColumns works it out for a place within the cut's box, which
  // every row within the reading bounds has.
  const std::string margin = number(dialect, kChartClipMargin);
  // Rows beyond either edge (the bounds' rounding reads a few) fall in one group each side.
  const std::string column = "greatest(-1, least(" + std::to_string(columns.pixelWidth()) + ", floor((((r.x - " +
                             number(dialect, columns.origin()) + ") * " + number(dialect, columns.scale()) + " + " +
                             margin + ") - " + margin + ")::float4::float8 / " +
                             number(dialect, platform::kTwipsPerPixel) + ")))";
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
