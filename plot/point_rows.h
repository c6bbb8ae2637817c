// Rows 1 (x) and 2 (y) of a point table, read in place without a check per element.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/runtime/bounded_array.h"

namespace tessil::plot {

/// The x and y of points 1 to the upper bound of the second dimension of a table whose
/// elements (1, 1) and (2, 1) have already been read with a checked read. Those two reads
/// prove the table has two dimensions, a first one holding 1 and 2 and a second one holding
/// 1, so every point from 1 to the upper bound lies inside the array and the reads here
/// need no check. Addressing follows the array's storage order, first subscript fastest.
class PointRows {
 public:
  explicit PointRows(const platform::DoubleArray& table)
      : elements_(table.elements().data()),
        stride_(static_cast<std::ptrdiff_t>(table.upperBound(1)) - table.lowerBound(1) + 1),
        // The offset of point 0's x: points are then found as p strides on from it.
        originX_((0 - static_cast<std::ptrdiff_t>(table.lowerBound(2))) * stride_ + (1 - table.lowerBound(1))) {}

  double x(int32_t point) const noexcept { return elements_[originX_ + point * stride_]; }
  double y(int32_t point) const noexcept { return elements_[originX_ + point * stride_ + 1]; }

 private:
  const double* elements_;
  std::ptrdiff_t stride_;
  std::ptrdiff_t originX_;
};

}  // namespace tessil::plot
