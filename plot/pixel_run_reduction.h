// The reduction of a query to the records its plot needs: four per run of one pixel column.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include <optional>

#include "platform/elements/picture_box.h"
#include "platform/recordsets/row_reducer.h"
#include "plot/pixel_columns.h"

namespace tessil::plot {

/// Keeps, of each run of consecutive records that fall in the same pixel column (see
/// PixelColumns), the first, the last, the first with the lowest y and the first with the
/// highest y, in their own order and each once. Between the first and the last of a run
/// every segment lies in that one column, where the renderer's segments cover exactly the
/// pixels from the lowest y to the highest; the segments from one run to the next join the
/// same two records as before. So the reduced records draw the same pixels and give the
/// same extents. A record that cannot be placed is kept as it is and ends the run before
/// it, so every error of the draw comes from the same record as without the reduction.
/// When the y field is beyond the query's fields only the first and last rows are kept:
/// the draw fails on the first y it reads either way.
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

  int16_t yField() const override { return col_; }
  void begin(const std::vector<std::string>& fieldNames, const platform::KeptRow& first,
             const platform::KeptRow& last) override;
  std::optional<platform::ColumnFormula> formula() const override;
  void add(const platform::KeptRow& row, platform::KeptRecords& out) override;
  void end(platform::KeptRecords& out) override;

 private:
  struct Candidate {
    platform::KeptRow row;
    uint64_t order = 0;
    double y = 0;
  };

  void endRun(platform::KeptRecords& out);

  FieldChoice choice_;
  int16_t col_ = 0;
  double surfaceWidth_;
  int32_t pixelWidth_;
  std::optional<PixelColumns> columns_;
  bool endsOnly_ = false;
  uint64_t rows_ = 0;
  // The run in hand: its column, and its first, last, lowest and highest records.
  std::optional<double> runColumn_;
  Candidate first_, last_, lowest_, highest_;
};

/// The reduction for drawing the y field `choice` picks on the plot surface `grafico` as
/// it is sized now.
platform::RowReducerRef reduceToSurface(const platform::PictureBox& grafico, PixelRunReduction::FieldChoice choice);

}  // namespace tessil::plot
