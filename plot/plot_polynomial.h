// The polynomial renderer of funciones_graficas: a sample table drawn over its interval.
#pragma once

#include <cstdint>

#include "platform/runtime/bounded_array.h"
#include "platform/elements/picture_box.h"

namespace tessil::plot::funciones_graficas {

/// Clears `pic` and joins points 1 to `count` of `samples` (subscripts (1 to 2, 1 to
/// count)) with one segment each, refreshing after every segment. The horizontal scale runs
/// from xLow to xHigh, the vertical one from yLow to yHigh (see RendererMapping). Errors,
/// all after the surface is cleared: a zero x or y range (11), a non-finite scale or
/// coordinate (6), a point the table does not hold (9).
void plotPolynomial(const platform::DoubleArray& samples, platform::PictureBox& pic, int16_t count, double yLow,
                    double yHigh, double xHigh, double xLow);

}  // namespace tessil::plot::funciones_graficas
