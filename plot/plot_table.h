// The table renderer of funciones_graficas: a table of (x, y) points as one polyline.
#pragma once

#include <cstdint>

#include "platform/runtime/bounded_array.h"
#include "platform/elements/picture_box.h"
#include "platform/runtime/variant.h"

namespace tessil::plot::funciones_graficas {

/// Clears `pic` and joins points 1 to the upper bound of the second dimension of `tabla`,
/// in that order, with one segment each, refreshing after every segment. tabla(1, p) is x
/// and tabla(2, p) is y of point p; other first subscripts and points below 1 are never read.
/// The extents give the mapping (see RendererMapping); `col` is not read. Returns an empty
/// variant. Errors: fewer than two dimensions (9) or an upper bound outside 16 bits (6),
/// both before the surface is cleared; a missing element (9), a zero x or y range (11), a
/// non-finite scale or coordinate (6), after it.
platform::Variant plotTable(const platform::DoubleArray& tabla, int16_t col, platform::PictureBox& pic, double maxX,
                            double minX, double maxY, double minY);

}  // namespace tessil::plot::funciones_graficas
