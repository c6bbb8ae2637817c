// drawFromRecordset: extents and tick labels from a recordset, then the recordset renderer.
#include <algorithm>

#include "control/curvetta_control.h"
#include "control/tick_labels.h"
#include "platform/runtime/checked_arithmetic.h"
#include "platform/recordsets/recordset.h"
#include "plot/column_extremes.h"
#include "plot/plot_recordset.h"
#include "plot/record_values.h"
#include "plot/renderer_mapping.h"

namespace tessil::control {

platform::Variant Curvetta::drawFromRecordset(const platform::ObjectRef& records, int16_t col) {
  platform::Variant result;
  // The call's own reference to the host's recordset; every step below sees its moves.
  const platform::RecordsetRef held = platform::asRecordset(records);
  const platform::Recordset::Use drawing(*held);
  if (!settings_.drawsAsSpecified()) {
    ChartSeries one = seriesFromRecordset(*held, col, u"", settings_.gaps);
    drawChart(settings_, &one, Held::Replaced);
    return result;
  }
  restoreSpecifiedLabels();

  held->moveFirst();
  minX = plot::recordX(*held);
  held->moveLast(0);
  maxX = plot::recordX(*held);
  writeTickLabels(ejex_, minX, maxX, decimalSeparator_);

  minY = plot::busquedas::columnMin(held, col);
  const double largestY = plot::busquedas::columnMax(held, col);
  maxY = platform::fp::add(largestY, plot::kYHeadroom);
  writeTickLabels(ejey_, minY, maxY, decimalSeparator_);

  // The points drawn are kept as the chart's first series, for a series added over it.
  ChartSeries kept;
  plot::funciones_graficas::plotRecordset(held, col, grafico_, messageBox(), &kept.x, &kept.y);
  if (!kept.x.empty()) series_.push_back(std::move(kept));
  // The renderer maps from the first record's x to the last's, whichever is larger.
  shownView_ = {std::min(minX, maxX), std::max(minX, maxX), minY, maxY};
  drawnPoints_.placedBy(plot::RendererMapping::fromExtents(grafico_.scaleWidth(), grafico_.scaleHeight(), minX, maxX,
                                                           minY, largestY, plot::kYHeadroom),
                        grafico_.scaleWidth(), grafico_.scaleHeight());
  return result;
}

}  // namespace tessil::control
