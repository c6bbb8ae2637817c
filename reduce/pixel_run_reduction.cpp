// Four records a run of one pixel column: first, last, lowest and highest.
#include "reduce/pixel_run_reduction.h"

#include <cmath>

#include "plot/record_values.h"
#include "reduce/postgres_reduction.h"

namespace tessil::plot {

namespace {

// The double a kept integer or real converts to (its variant is a Long or a Double).
bool numberOf(const platform::KeptValue& value, double& number) {
  // An integer beyond 2^53 rounds to the nearest double: 9007199254740993 becomes
  // 9007199254740992. For any other kind `number` is left untouched, so callers must test the
  // result first.
  if (value.kind == platform::KeptValue::Kind::Integer)
    number = static_cast<double>(value.integer);
  else if (value.kind == platform::KeptValue::Kind::Real)
    number = value.real;
  else
    return false;
  return true;
}

}  // namespace

// Wraps the fixed position in a choice that ignores the names, so begin() has a single way to
// settle col_.
PixelRunReduction::PixelRunReduction(int16_t col, double surfaceWidth, int32_t pixelWidth)
    : PixelRunReduction([col](const std::vector<std::string>&) { return col; }, surfaceWidth, pixelWidth) {}

PixelRunReduction::PixelRunReduction(FieldChoice choice, double surfaceWidth, int32_t pixelWidth)
    : choice_(std::move(choice)), surfaceWidth_(surfaceWidth), pixelWidth_(pixelWidth) {}

// Must run before add() and end(): it settles col_, the mapping and the counters they work with.
void PixelRunReduction::begin(const std::vector<std::string>& fieldNames, const platform::KeptRow& first,
                              const platform::KeptRow& last) {
  col_ = choice_(fieldNames);
  // With 3 fields, position 2 is reduced by columns while 3 or -1 keeps only the ends. An empty
  // first row has no x to build a mapping from.
  endsOnly_ = col_ < 0 || static_cast<std::size_t>(col_) >= fieldNames.size() || first.size() == 0;
  if (!endsOnly_) columns_.emplace(surfaceWidth_, pixelWidth_, first.value(0), last.value(0));
  rows_ = 0;
  // An empty span (low and high both 0) holds no X, so under a mapping the first row works out its
  // own column instead of taking one left from an earlier query.
  recentSpan_ = {};
  runs_ = RunReduction<platform::KeptRow>(false);
}

std::optional<ColumnFormula> PixelRunReduction::formula() const {
  if (!columns_) return std::nullopt;
  return columns_->formula();
}

std::optional<platform::SqlReduction> PixelRunReduction::inSql(platform::SqlDialect dialect, const std::string& sql,
                                                               const std::vector<platform::SqlField>& fields) const {
  const std::optional<ColumnFormula> columns = formula();
  if (!columns) return std::nullopt;
  switch (dialect) {
    case platform::SqlDialect::PostgreSQL:
      return postgresReduction(*columns, col_, sql, fields);
  }
  return std::nullopt;
}

void PixelRunReduction::add(const platform::KeptRow& row, platform::KeptRecords& out) {
  if (endsOnly_) {
    // The first row goes out at once and each later one overwrites lastRow_: of 5 rows, row 1 is
    // written here and row 5 by end().
    if (rows_++ == 0) out.append(row);
    lastRow_ = row;
    return;
  }
  const auto emit = [&out](const platform::KeptRow& kept) { out.append(kept); };
  const platform::KeptValue& xField = row.values()[0];
  const platform::KeptValue& yField = row.values()[static_cast<std::size_t>(col_)];
  double x = 0, y = 0;
  // Plain numbers skip the variants. An x of 2500 becomes 2.5, and its column is usually read from
  // recentSpan_ without a new floor and clamp.
  if (numberOf(xField, x) && numberOf(yField, y)) {
    // A Long or a Double divided by the 16-bit 1000 is the double quotient, as xOfField
    // gives it; only a division that is not finite is left to it.
    const double quotient = x / kThousandths;
    if (std::isfinite(quotient) && std::isfinite(y)) {
      runs_.add(row, columns_->columnOfX(quotient, recentSpan_), 0, y, emit);
      return;
    }
  }
  // Other kinds, and results that are not finite, take the variant route, where column() turns a
  // failed conversion into no column. The y is converted again only if column() already managed
  // it, so a bad y does not raise here.
  const platform::Variant yValue = row.value(static_cast<std::size_t>(col_));
  const std::optional<double> column = columns_->column(row.value(0), yValue);
  runs_.add(row, column, 0, column ? platform::toDouble(yValue) : 0, emit);
}

void PixelRunReduction::end(platform::KeptRecords& out) {
  if (endsOnly_) {
    // A single row was already written by add(), so writing lastRow_ as well would double it.
    if (rows_ > 1) out.append(lastRow_);
    return;
  }
  runs_.end([&out](const platform::KeptRow& kept) { out.append(kept); });
}

std::shared_ptr<PixelRunReduction> reduceToSurface(const platform::PictureBox& grafico,
                                                   PixelRunReduction::FieldChoice choice) {
  return std::make_shared<PixelRunReduction>(std::move(choice), grafico.scaleWidth(), grafico.image().width());
}

}  // namespace tessil::plot
