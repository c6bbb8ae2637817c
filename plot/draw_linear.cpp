// drawLinear: a table of points scanned for its extents, labelled and drawn.
#include "control/curvetta.h"
#include "control/tick_labels.h"
#include "platform/checked_arithmetic.h"
#include "plot/counted_loop.h"
#include "plot/plot_table.h"

namespace tessil::control {

namespace {

namespace fp = platform::fp;

constexpr int kPointDimension = 2;
constexpr int32_t kX = 1;
constexpr int32_t kY = 2;
// Headroom above the largest y, in data units whatever the range.
constexpr double kHeadroom = 10;

}  // namespace

platform::Variant Curvetta::drawLinear(const platform::DoubleArray& tabla, int16_t col) {
  // Seeded one by one: a table with a y row but no x row fails here with maxY and minY set.
  maxY = tabla.at({kY, 1});
  minY = tabla.at({kY, 1});
  maxX = tabla.at({kX, 1});
  minX = tabla.at({kX, 1});

  // The scan index is 32-bit: a table longer than 16 bits is scanned in full and fails
  // only in the renderer.
  const int32_t last = tabla.upperBound(kPointDimension);
  plot::forEachCount<int32_t>(2, last, [&](int32_t i) {
    if (fp::less(maxY, tabla.at({kY, i}))) maxY = tabla.at({kY, i});
    if (fp::greater(minY, tabla.at({kY, i}))) minY = tabla.at({kY, i});
    if (fp::less(maxX, tabla.at({kX, i}))) maxX = tabla.at({kX, i});
    if (fp::greater(minX, tabla.at({kX, i}))) minX = tabla.at({kX, i});
  });
  maxY = fp::add(maxY, kHeadroom);

  writeTickLabels(ejex_, minX, maxX, decimalSeparator_);
  writeTickLabels(ejey_, minY, maxY, decimalSeparator_);
  plot::funciones_graficas::plotTable(tabla, col, grafico_, maxX, minX, maxY, minY);
  return {};
}

}  // namespace tessil::control
