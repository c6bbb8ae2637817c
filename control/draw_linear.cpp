// drawLinear: a table of points scanned for its extents, labelled and drawn.
#include <cmath>

#include "control/curvetta_control.h"
#include "control/tick_labels.h"
#include "platform/runtime/checked_arithmetic.h"
#include "plot/plot_table.h"
#include "plot/point_rows.h"
#include "plot/renderer_mapping.h"

namespace tessil::control {

namespace {

namespace fp = platform::fp;

constexpr int kPointDimension = 2;
constexpr int32_t kX = 1;
constexpr int32_t kY = 2;

// Widens the extents seeded from point 1 by points 2 to `last`, comparing in the order
// maxY, minY, maxX, minX. While every value met is finite the comparisons need no test and
// the extents stay in locals; at the first non-finite value (or seed) the checked
// comparisons take over on the caller's extents, so the error is raised by the comparison
// that meets it, with the extents as far as the scan got.
void scanExtents(const plot::PointRows& rows, int32_t last, double& maxY, double& minY, double& maxX, double& minX) {
  int64_t i = 2;
  if (std::isfinite(maxY) && std::isfinite(minY) && std::isfinite(maxX) && std::isfinite(minX)) {
    double high = maxY, low = minY, right = maxX, left = minX;
    for (; i <= last; ++i) {
      const double y = rows.y(static_cast<int32_t>(i));
      const double x = rows.x(static_cast<int32_t>(i));
      if (!std::isfinite(y) || !std::isfinite(x)) break;
      if (high < y) high = y;
      if (low > y) low = y;
      if (right < x) right = x;
      if (left > x) left = x;
    }
    maxY = high;
    minY = low;
    maxX = right;
    minX = left;
  }
  for (; i <= last; ++i) {
    const double y = rows.y(static_cast<int32_t>(i));
    const double x = rows.x(static_cast<int32_t>(i));
    if (fp::less(maxY, y)) maxY = y;
    if (fp::greater(minY, y)) minY = y;
    if (fp::less(maxX, x)) maxX = x;
    if (fp::greater(minX, x)) minX = x;
  }
}

}  // namespace

platform::Variant Curvetta::drawLinear(const platform::DoubleArray& tabla, int16_t col) {
  if (!settings_.drawsAsSpecified()) {
    ChartSeries one = seriesFromTable(tabla, u"", settings_.gaps);
    drawChart(settings_, &one, Held::Replaced);
    return {};
  }
  restoreSpecifiedLabels();
  // Seeded one by one: a table with a y row but no x row fails here with maxY and minY set.
  maxY = tabla.at({kY, 1});
  minY = tabla.at({kY, 1});
  maxX = tabla.at({kX, 1});
  minX = tabla.at({kX, 1});

  // The scan index is 32-bit: a table longer than 16 bits is scanned in full and fails
  // only in the renderer.
  scanExtents(plot::PointRows(tabla), tabla.upperBound(kPointDimension), maxY, minY, maxX, minX);
  maxY = fp::add(maxY, plot::kYHeadroom);

  writeTickLabels(ejex_, minX, maxX, decimalSeparator_);
  writeTickLabels(ejey_, minY, maxY, decimalSeparator_);
  plot::funciones_graficas::plotTable(tabla, col, grafico_, maxX, minX, maxY, minY);
  shownView_ = {minX, maxX, minY, maxY};
  drawnPoints_.placedBy(
      plot::RendererMapping::fromExtents(grafico_.scaleWidth(), grafico_.scaleHeight(), minX, maxX, minY, maxY),
      grafico_.scaleWidth(), grafico_.scaleHeight());

  // Kept as the chart's first series, for a series added over it.
  series_.push_back(keptSeries(tabla));
  return {};
}

}  // namespace tessil::control
