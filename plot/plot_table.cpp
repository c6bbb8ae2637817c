// Drawing a point table segment by segment.
#include "plot/plot_table.h"

#include "platform/runtime/checked_arithmetic.h"
#include "plot/counted_loop.h"
#include "plot/point_rows.h"
#include "plot/renderer_mapping.h"

namespace tessil::plot::funciones_graficas {

using platform::toInt16;
using platform::toSingle;

namespace {

constexpr int kPointDimension = 2;
constexpr int32_t kX = 1;
constexpr int32_t kY = 2;

}  // namespace

platform::Variant plotTable(const platform::DoubleArray& tabla, int16_t col, platform::PictureBox& pic, double maxX,
                            double minX, double maxY, double minY) {
  (void)col;
  // The point count is checked before anything is drawn: a bound beyond 16 bits leaves the
  // surface as it was.
  toInt16(tabla.upperBound(kPointDimension));

  pic.cls();
  pic.setAutoRedraw(true);
  const double height = pic.scaleHeight();
  const double width = pic.scaleWidth();
  const auto mapping = RendererMapping::fromExtents(width, height, minX, maxX, minY, maxY);

  const double x0 = tabla.at({kX, 1});
  const double y0 = tabla.at({kY, 1});
  const int16_t n = toInt16(tabla.upperBound(kPointDimension));
  const PointRows rows(tabla);
  if (n >= 2) pic.expectSegments(static_cast<std::size_t>(n - 1));
  // Each point is mapped once: as the current point of one segment its coordinates are
  // tested, and as the previous point of the next they are the same values again.
  float x1 = 0, y1 = 0;
  forEachCount<int16_t>(2, n, [&](int16_t p) {
    const double x = rows.x(p);
    const double y = rows.y(p);
    if (p == 2) {
      x1 = toSingle(mapping.mapX(x0));
      y1 = toSingle(mapping.mapY(y0));
    }
    const float x2 = toSingle(mapping.mapX(x));
    const float y2 = toSingle(mapping.mapY(y));
    pic.line(x1, y1, x2, y2);
    pic.refresh();
    x1 = x2;
    y1 = y2;
  });
  return {};
}

}  // namespace tessil::plot::funciones_graficas
