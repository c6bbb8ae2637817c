// Drawing a polynomial's sample table segment by segment.
#include "plot/plot_polynomial.h"

#include "platform/checked_arithmetic.h"
#include "plot/counted_loop.h"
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

  double previousX = samples.at({kX, 1});
  double previousY = samples.at({kY, 1});
  forEachCount<int16_t>(2, count, [&](int16_t k) {
    const double x = samples.at({kX, k});
    const double y = samples.at({kY, k});
    // The current point is mapped before the previous one, Y before X.
    const float y2 = toSingle(mapping.mapY(y));
    const float x2 = toSingle(mapping.mapX(x));
    const float y1 = toSingle(mapping.mapY(previousY));
    const float x1 = toSingle(mapping.mapX(previousX));
    pic.line(x1, y1, x2, y2);
    pic.refresh();
    previousX = x;
    previousY = y;
  });
}

}  // namespace tessil::plot::funciones_graficas
