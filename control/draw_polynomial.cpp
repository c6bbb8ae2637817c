// drawPolynomial: a polynomial sampled over an interval, labelled and drawn.
#include "control/curvetta_control.h"
#include "control/tick_labels.h"
#include "platform/runtime/checked_arithmetic.h"
#include "plot/counted_loop.h"
#include "plot/plot_polynomial.h"
#include "plot/point_rows.h"
#include "plot/polynomial_sampling.h"
#include "plot/renderer_mapping.h"

namespace tessil::control {

namespace {

namespace fp = platform::fp;

constexpr int32_t kY = 2;

}  // namespace

platform::Variant Curvetta::drawPolynomial(const platform::DoubleArray& coef, double a, double b, double h,
                                           int16_t mx) {
  platform::Variant result;
  if (!settings_.drawsAsSpecified()) {
    const plot::PolynomialSamples samples = plot::samplePolynomial(coef, a, b, h, mx);
    ChartSeries one = seriesFromTable(samples.table, u"", settings_.gaps);
    drawChart(settings_, &one, Held::Replaced, false);
    return result;
  }
  restoreSpecifiedLabels();
  // The table belongs to this call and goes with it, whether it ends normally or not.
  const plot::PolynomialSamples samples = plot::samplePolynomial(coef, a, b, h, mx);
  const platform::DoubleArray& table = samples.table;

  // The x labels come from the interval, not from the samples: the last sample may fall
  // short of b.
  writeTickLabels(ejex_, a, b, decimalSeparator_);

  // The extents stay in this call; the control's own are neither read nor written.
  double yHigh = table.at({kY, 1});
  double yLow = table.at({kY, 1});
  const plot::PointRows rows(table);
  plot::forEachCount<int16_t>(2, samples.count, [&](int16_t k) {
    const double y = rows.y(k);
    if (fp::less(yHigh, y)) yHigh = y;
    if (fp::greater(yLow, y)) yLow = y;
  });
  yHigh = fp::add(yHigh, plot::kYHeadroom);

  writeTickLabels(ejey_, yLow, yHigh, decimalSeparator_);
  plot::funciones_graficas::plotPolynomial(table, grafico_, samples.count, yLow, yHigh, b, a);
  shownView_ = {a, b, yLow, yHigh};
  drawnPoints_.placedBy(
      plot::RendererMapping::fromExtents(grafico_.scaleWidth(), grafico_.scaleHeight(), a, b, yLow, yHigh),
      grafico_.scaleWidth(), grafico_.scaleHeight());

  // Kept as the chart's first series, for a series added over it.
  ChartSeries kept;
  for (int32_t k = 1; k <= samples.count; ++k) {
    kept.x.push_back(rows.x(k));
    kept.y.push_back(rows.y(k));
  }
  series_.push_back(std::move(kept));
  return result;
}

}  // namespace tessil::control
