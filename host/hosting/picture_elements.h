// The painter's view of a Curvetta, taken by the hosts that hand it to the painter.
#pragma once

#include <utility>

#include "control/chart_plan.h"
#include "control/curvetta_control.h"
#include "painting/control_elements.h"

namespace tessil::host {

/// The elements a picture of `tree` is painted from, as long as `tree` lasts.
inline ControlElements elementsOf(const control::Curvetta& tree) {
  ControlElements::Legend legend;
  legend.shown = tree.chartSettings().showLegend;
  legend.gridColor = control::kGridColor;
  legend.tickMarkColor = control::kTickMarkColor;
  if (legend.shown) {
    legend.rows.reserve(tree.series().size());
    for (std::size_t i = 0; i < tree.series().size(); ++i)
      legend.rows.push_back({tree.series()[i].name, tree.seriesColor(i)});
  }
  return {tree.userControl(), tree.cuadroGrafico(),
          tree.grafico(),     tree.titulo(),
          tree.tituloX(),     tree.tituloY(),
          tree.ejex(),        tree.ejey(),
          std::move(legend),  tree.chartSettings().view.has_value()};
}

}  // namespace tessil::host
