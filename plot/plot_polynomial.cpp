// Drawing a polynomial's sample table segment by segment.
#include "plot/plot_polynomial.h"

#include "platform/runtime/checked_arithmetic.h"
#include "plot/counted_loop.h"
#include "plot/point_rows.h"
#include "plot/renderer_mapping.h"

namespace tessil::plot::funciones_graficas {

using platform::toSingle;

namespace {

constexpr int32_t kX = 1;
constexpr int32_t kY = 2;

}  // namespace

void plotPolynomial(const platform::DoubleArray& samples, platform::PictureBox& pic, int16_t count, double yLow,
                    double yHigh, double xHigh, double xLow) {
  pic.cls();
  pic.setAutoRedraw(true);
  const double height = pic.scaleHeight();
  const double width = pic.scaleWidth();
  const auto mapping = RendererMapping::fromExtents(width, height, xLow, xHigh, yLow, yHigh);

  const double firstX = samples.at({kX, 1});
  const double firstY = samples.at({kY, 1});
  const PointRows rows(samples);
  // drawPolynomial passes the count the table was made with; a larger one reaches past the
  // table, where the checked read refuses it.
  const int32_t lastInTable = samples.upperBound(2);
  if (count >= 2) pic.expectSegments(static_cast<std::size_t>(count - 1));
  // Each point is mapped once: as the current point of one segment its coordinates are
  // tested, and as the previous point of the next they are the same values again.
  float x1 = 0, y1 = 0;
  forEachCount<int16_t>(2, count, [&](int16_t k) {
    const bool inTable = k <= lastInTable;
    const double x = inTable ? rows.x(k) : samples.at({kX, k});
    const double y = inTable ? rows.y(k) : samples.at({kY, k});
    // The current point is mapped before the previous one, Y before X.
    const float y2 = toSingle(mapping.mapY(y));
    const float x2 = toSingle(mapping.mapX(x));
    if (k == 2) {
      y1 = toSingle(mapping.mapY(firstY));
      x1 = toSingle(mapping.mapX(firstX));
    }
    pic.line(x1, y1, x2, y2);
    pic.refresh();
    x1 = x2;
    y1 = y2;
  });
}

}  // namespace tessil::plot::funciones_graficas
