// Points of a table kept per run of one pixel column.
#include "reduce/table_reduction.h"

#include <cmath>

namespace tessil::plot {

namespace {

// Holds a reference to `points`, so the callback must not outlive that vector.
auto appendTo(std::vector<double>& points) {
  return [&points](const std::pair<double, double>& point) {
    points.push_back(point.first);
    points.push_back(point.second);
  };
}

}  // namespace

TableReduction::TableReduction(double surfaceWidth, int32_t pixelWidth, double minX, double maxX)
    : columns_(surfaceWidth, pixelWidth, minX, maxX) {}

TableReduction::TableReduction(const platform::PictureBox& grafico, double minX, double maxX)
    : TableReduction(grafico.scaleWidth(), grafico.image().width(), minX, maxX) {}

void TableReduction::add(double x, double y, std::vector<double>& points) {
  std::optional<double> column;
  // A NaN or infinite coordinate leaves the column empty, which makes runs_ emit the run in hand
  // first and then this point, in order.
  if (std::isfinite(x) && std::isfinite(y)) column = columns_.columnOfX(x);
  runs_.add({x, y}, column, x, y, appendTo(points));
}

// The last run stays held in runs_ until this call, which appends its one to six points; a
// repeated call appends nothing.
void TableReduction::end(std::vector<double>& points) { runs_.end(appendTo(points)); }

}  // namespace tessil::plot
