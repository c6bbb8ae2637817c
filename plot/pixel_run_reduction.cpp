// Four records a run of one pixel column: first, last, lowest and highest.
#include "plot/pixel_run_reduction.h"


namespace tessil::plot {

// Thins a query's rows before they are drawn, passing those worth keeping to the output. begin
// must come first, as it chooses the y field and sets up the columns that add relies on; end then
// writes what is still held back. A fixed field is wrapped as a choice that ignores the names.
PixelRunReduction::PixelRunReduction(int16_t col, double surfaceWidth, int32_t pixelWidth)
    : PixelRunReduction([col](const std::vector<std::string>&) { return col; }, surfaceWidth, pixelWidth) {}

PixelRunReduction::PixelRunReduction(FieldChoice choice, double surfaceWidth, int32_t pixelWidth)
    : choice_(std::move(choice)), surfaceWidth_(surfaceWidth), pixelWidth_(pixelWidth) {}

void PixelRunReduction::begin(const std::vector<std::string>& fieldNames, const platform::KeptRow& first,
                              const platform::KeptRow& last) {
  col_ = choice_(fieldNames);
  // With 3 fields, a y field of 3 or of -1 leads here, and no column is worked out.
  endsOnly_ = col_ < 0 || static_cast<std::size_t>(col_) >= first.size() || first.size() == 0;
  if (!endsOnly_) columns_.emplace(surfaceWidth_, pixelWidth_, first.value(0), last.value(0));
  rows_ = 0;
  runs_ = RunReduction<platform::KeptRow>(false);
}

std::optional<platform::ColumnFormula> PixelRunReduction::formula() const {
  if (!columns_) return std::nullopt;
  return columns_->formula();
}

void PixelRunReduction::add(const platform::KeptRow& row, platform::KeptRecords& out) {
  if (endsOnly_) {
    if (rows_++ == 0) out.append(row);
    // Which row is last is known only at end, so the latest is held.
    lastRow_ = row;
    return;
  }
  const platform::Variant y = row.value(static_cast<std::size_t>(col_));
  const std::optional<double> column = columns_->column(row.value(0), y);
  // y is converted only once column has accepted it; otherwise 0 fills the place.
  const double yValue = column ? platform::toDouble(y) : 0;
  runs_.add(row, column, 0, yValue, [&out](const platform::KeptRow& kept) { out.append(kept); });
}

void PixelRunReduction::end(platform::KeptRecords& out) {
  if (endsOnly_) {
    // A single row was already written by add and must not appear twice.
    if (rows_ > 1) out.append(lastRow_);
    return;
  }
  runs_.end([&out](const platform::KeptRow& kept) { out.append(kept); });
}

platform::RowReducerRef reduceToSurface(const platform::PictureBox& grafico, PixelRunReduction::FieldChoice choice) {
  return std::make_shared<PixelRunReduction>(std::move(choice), grafico.scaleWidth(), grafico.image().width());
}

}  // namespace tessil::plot
