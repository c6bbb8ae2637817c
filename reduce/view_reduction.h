// The reduction of rows in any order to the points a chart's view draws, in x order.
#pragma once

#include <cstdint>
#include <vector>

#include "reduce/view_columns.h"

namespace tessil::plot {

/// A point of a series drawn in x order; rows of equal x are drawn from their lowest y to
/// their highest.
struct ViewPoint {
  double x;
  double y;
  friend bool operator==(const ViewPoint&, const ViewPoint&) = default;
  friend bool operator<(const ViewPoint& a, const ViewPoint& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); }
};

/// Of rows added in any order, the ones whose draw in x order through the view's mapping
/// covers the pixels that drawing all of them covers: per pixel column of the image the
/// first and the last row in x order and a lowest and a highest y (in one column the
/// segments between them cover exactly the pixels from the lowest y to the highest, and
/// the segments into the next column join the same two rows), in the image's columns and
/// in the edge columns a picture strokes beyond it; left of those only the last row and
/// right of them only the first, the two the line enters from and leaves to. One pass, in
/// memory bounded by the image's width.
///
/// With breaks (the x of rows that break the line, known before the rows are added) the
/// same holds of each run between two breaks, a row of a break's x after it: each column
/// keeps those four rows per run it holds, in memory bounded by the image's width and the
/// number of breaks.
class ViewReduction {
 public:
  explicit ViewReduction(const ViewColumns& columns, std::vector<double> breaks = {});

  /// The next row; one with a NaN x or y (or an x the axis cannot place) is not drawn.
  void add(double x, double y);
  /// The rows kept, in x order, each once; with breaks, a break where the line breaks as a
  /// point of that x and a NaN y.
  std::vector<ViewPoint> points() const;
  /// Rows added so far, counting those not drawn.
  uint64_t rows() const { return rows_; }

 private:
  struct Column {
    bool used = false;
    ViewPoint first{}, last{}, lowest{}, highest{};
  };

  ViewColumns columns_;
  // Sorted, each once, each within the columns.
  std::vector<double> breaks_;
  // Per column -kEdgeColumns - 1 to pixelWidth + kEdgeColumns, its first slot: one per run
  // it holds, the runs of a column one after another.
  std::vector<std::size_t> firstSlot_;
  // Column -kEdgeColumns - 1 first, pixelWidth + kEdgeColumns last.
  std::vector<Column> slots_;
  uint64_t rows_ = 0;
};

}  // namespace tessil::plot
