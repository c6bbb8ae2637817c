// Four records a run of one pixel column: first, last, lowest and highest.
#include "plot/pixel_run_reduction.h"

#include <algorithm>
#include <array>

namespace tessil::plot {

PixelRunReduction::PixelRunReduction(int16_t col, double surfaceWidth, int32_t pixelWidth)
    : PixelRunReduction([col](const std::vector<std::string>&) { return col; }, surfaceWidth, pixelWidth) {}

PixelRunReduction::PixelRunReduction(FieldChoice choice, double surfaceWidth, int32_t pixelWidth)
    : choice_(std::move(choice)), surfaceWidth_(surfaceWidth), pixelWidth_(pixelWidth) {}

void PixelRunReduction::begin(const std::vector<std::string>& fieldNames, const platform::KeptRow& first,
                              const platform::KeptRow& last) {
  col_ = choice_(fieldNames);
  endsOnly_ = col_ < 0 || static_cast<std::size_t>(col_) >= first.size();
  if (first.size() == 0) endsOnly_ = true;
  if (!endsOnly_) columns_.emplace(surfaceWidth_, pixelWidth_, first.value(0), last.value(0));
  rows_ = 0;
  runColumn_.reset();
}

std::optional<platform::ColumnFormula> PixelRunReduction::formula() const {
  if (!columns_) return std::nullopt;
  return columns_->formula();
}

void PixelRunReduction::add(const platform::KeptRow& row, platform::KeptRecords& out) {
  const uint64_t order = rows_++;
  if (endsOnly_) {
    if (order == 0) out.append(row);
    last_.row = row;
    last_.order = order;
    return;
  }
  const std::optional<double> column = columns_->column(row.value(0), row.value(static_cast<std::size_t>(col_)));
  if (!column) {
    endRun(out);
    out.append(row);
    return;
  }
  if (runColumn_ != column) {
    endRun(out);
    runColumn_ = column;
    const double y = platform::toDouble(row.value(static_cast<std::size_t>(col_)));
    first_ = {row, order, y};
    last_ = first_;
    lowest_ = first_;
    highest_ = first_;
    return;
  }
  const double y = platform::toDouble(row.value(static_cast<std::size_t>(col_)));
  last_.row = row;
  last_.order = order;
  last_.y = y;
  if (y < lowest_.y) lowest_ = last_;
  if (y > highest_.y) highest_ = last_;
}

void PixelRunReduction::endRun(platform::KeptRecords& out) {
  if (!runColumn_) return;
  runColumn_.reset();
  std::array<const Candidate*, 4> kept{&first_, &lowest_, &highest_, &last_};
  std::sort(kept.begin(), kept.end(), [](const Candidate* a, const Candidate* b) { return a->order < b->order; });
  for (std::size_t i = 0; i < kept.size(); ++i)
    if (i == 0 || kept[i]->order != kept[i - 1]->order) out.append(kept[i]->row);
}

void PixelRunReduction::end(platform::KeptRecords& out) {
  if (endsOnly_) {
    if (rows_ > 1) out.append(last_.row);
    return;
  }
  endRun(out);
}

platform::RowReducerRef reduceToSurface(const platform::PictureBox& grafico, PixelRunReduction::FieldChoice choice) {
  return std::make_shared<PixelRunReduction>(std::move(choice), grafico.scaleWidth(), grafico.image().width());
}

}  // namespace tessil::plot
