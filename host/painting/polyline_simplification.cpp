// The column reduction: first, lowest, highest and last of each run within a column.
#include "host/painting/polyline_simplification.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tessil::host {

// The same runs as plot::RunReduction keeps of a stream of records, found by index: the
// points are all in hand here, and copying each one as the run's candidate last point, as a
// stream must, costs a picture a few per cent.
void reduceToColumns(const std::vector<CurvePoint>& points, double columnWidth, std::vector<CurvePoint>& kept) {
  kept.clear();
  if (points.size() <= 4 || !(columnWidth > 0)) {
    kept = points;
    return;
  }
  std::size_t first = 0, lowest = 0, highest = 0;
  double column = std::floor(points[0].x / columnWidth);
  const auto closeRun = [&](std::size_t last) {
    std::array<std::size_t, 4> run{first, lowest, highest, last};
    std::sort(run.begin(), run.end());
    for (std::size_t i = 0; i < run.size(); ++i)
      if (i == 0 || run[i] != run[i - 1]) kept.push_back(points[run[i]]);
  };
  for (std::size_t i = 1; i < points.size(); ++i) {
    const double here = std::floor(points[i].x / columnWidth);
    if (here != column) {
      closeRun(i - 1);
      first = lowest = highest = i;
      column = here;
      continue;
    }
    if (points[i].y < points[lowest].y) lowest = i;
    if (points[i].y > points[highest].y) highest = i;
  }
  closeRun(points.size() - 1);
}

}  // namespace tessil::host
