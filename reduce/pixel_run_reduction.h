// The reduction of a query to the records its plot needs: four per run of one pixel column.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <optional>

#include "platform/elements/picture_box.h"
#include "platform/recordsets/row_reducer.h"
#include "reduce/pixel_columns.h"
#include "reduce/run_reduction.h"

namespace tessil::plot {

/// The reduction of a query for plotRecordset: of each run of consecutive records that fall
/// in the same pixel column (see PixelColumns and RunReduction), the first, the last, the
/// first lowest and the first highest y. The reduced records draw the same pixels and give
/// the same extents and labels; a record that cannot be placed is kept as it is, so every
/// error of the draw comes from the same record as without the reduction. When the y field
/// is beyond the query's fields only the first and last rows are kept: the draw fails on
/// the first y it reads either way.
class PixelRunReduction : public platform::RowReducer {
 public:
  /// Chooses the y field from the query's field names (a DataError of the host, say, when
  /// none fits).
  using FieldChoice = std::function<int16_t(const std::vector<std::string>& fieldNames)>;

  /// For the y field `col` and a surface `surfaceWidth` scale units wide whose image is
  /// `pixelWidth` pixels wide.
  PixelRunReduction(int16_t col, double surfaceWidth, int32_t pixelWidth);
  /// For the y field that `choice` picks once the query's fields are known.
  PixelRunReduction(FieldChoice choice, double surfaceWidth, int32_t pixelWidth);

  /// The field that holds y, once begun.
  int16_t yField() const { return col_; }
  void begin(const std::vector<std::string>& fieldNames, const platform::KeptRow& first,
             const platform::KeptRow& last) override;
  /// The columns as arithmetic, once begun; none when every row falls in one column (the
  /// draw fails on its x range whatever is kept) or no x can be placed.
  std::optional<ColumnFormula> formula() const;
  std::optional<platform::SqlReduction> inSql(platform::SqlDialect dialect, const std::string& sql,
                                              const std::vector<platform::SqlField>& fields) const override;
  void add(const platform::KeptRow& row, platform::KeptRecords& out) override;
  void end(platform::KeptRecords& out) override;

 private:
  FieldChoice choice_;
  int16_t col_ = 0;
  double surfaceWidth_;
  int32_t pixelWidth_;
  std::optional<PixelColumns> columns_;
  PixelColumns::Span recentSpan_;
  bool endsOnly_ = false;
  uint64_t rows_ = 0;
  platform::KeptRow lastRow_;
  RunReduction<platform::KeptRow> runs_{false};
};

/// The reduction for drawing the y field `choice` picks on the plot surface `grafico` as
/// it is sized now.
std::shared_ptr<PixelRunReduction> reduceToSurface(const platform::PictureBox& grafico,
                                                   PixelRunReduction::FieldChoice choice);

}  // namespace tessil::plot
