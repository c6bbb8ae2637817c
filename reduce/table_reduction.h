// The reduction of a point table to the points its plot needs, pixel column by pixel column.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/elements/picture_box.h"
#include "reduce/pixel_columns.h"
#include "reduce/run_reduction.h"

namespace tessil::plot {

/// The reduction of a table for plotTable, fed its points in order: of each run of points
/// in one pixel column (the table renderer's mapping, which runs from the table's lowest x
/// to its highest), the first, the last, the lowest and highest y and the lowest and
/// highest x (see RunReduction). drawLinear then finds the same extents and labels and
/// draws the same pixels. A point with a non-finite coordinate, or one whose X overflows,
/// is kept as it is.
class TableReduction {
 public:
  /// For a surface `surfaceWidth` scale units wide whose image is `pixelWidth` pixels
  /// wide, and a table whose x runs from minX to maxX.
  TableReduction(double surfaceWidth, int32_t pixelWidth, double minX, double maxX);
  /// The same for the plot surface `grafico` as it is sized now.
  TableReduction(const platform::PictureBox& grafico, double minX, double maxX);

  /// The next point; the points kept go to `points` as x, y pairs.
  void add(double x, double y, std::vector<double>& points);
  /// After the last point.
  void end(std::vector<double>& points);

 private:
  PixelColumns columns_;
  RunReduction<std::pair<double, double>> runs_{true};
};

}  // namespace tessil::plot
