// Drawing a point table segment by segment.
#include "plot/plot_table.h"

#include "platform/checked_arithmetic.h"
#include "plot/counted_loop.h"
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

  double x0 = tabla.at({kX, 1});
  double y0 = tabla.at({kY, 1});
  const int16_t n = toInt16(tabla.upperBound(kPointDimension));
  forEachCount<int16_t>(2, n, [&](int16_t p) {
    const double x = tabla.at({kX, p});
    const double y = tabla.at({kY, p});
    const float x1 = toSingle(mapping.mapX(x0));
    const float y1 = toSingle(mapping.mapY(y0));
    const float x2 = toSingle(mapping.mapX(x));
    const float y2 = toSingle(mapping.mapY(y));
    pic.line(x1, y1, x2, y2);
    pic.refresh();
    x0 = x;
    y0 = y;
  });
  return {};
}

}  // namespace tessil::plot::funciones_graficas
