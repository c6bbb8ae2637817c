// Four rows per pixel column of a view, kept in one pass over rows in any order.
#include "reduce/view_reduction.h"

#include <algorithm>
#include <cmath>

namespace tessil::plot {

ViewReduction::ViewReduction(const ViewColumns& columns)
    : columns_(columns),
      slots_(static_cast<std::size_t>(std::max(columns.pixelWidth(), 0)) + 2 * ViewColumns::kEdgeColumns + 2) {}

void ViewReduction::add(double x, double y) {
  ++rows_;
  if (std::isnan(x) || std::isnan(y)) return;
  const int32_t column = columns_.column(x);
  if (column < -ViewColumns::kEdgeColumns - 1) return;
  Column& slot = slots_[static_cast<std::size_t>(column + ViewColumns::kEdgeColumns + 1)];
  const ViewPoint p{x, y};
  if (!slot.used) {
    slot = {true, p, p, p, p};
    return;
  }
  if (p < slot.first) slot.first = p;
  if (slot.last < p) slot.last = p;
  // The lowest and highest y: of equal y, the first in x order, so the choice does not
  // depend on the order the rows came in.
  if (y < slot.lowest.y || (y == slot.lowest.y && p < slot.lowest)) slot.lowest = p;
  if (y > slot.highest.y || (y == slot.highest.y && p < slot.highest)) slot.highest = p;
}

std::vector<ViewPoint> ViewReduction::points() const {
  std::vector<ViewPoint> kept;
  const std::size_t right = slots_.size() - 1;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    const Column& slot = slots_[i];
    if (!slot.used) continue;
    if (i == 0) {
      kept.push_back(slot.last);
      continue;
    }
    if (i == right) {
      kept.push_back(slot.first);
      continue;
    }
    ViewPoint four[] = {slot.first, slot.lowest, slot.highest, slot.last};
    std::sort(std::begin(four), std::end(four));
    for (const ViewPoint& p : four)
      if (kept.empty() || !(kept.back() == p)) kept.push_back(p);
  }
  return kept;
}

}  // namespace tessil::plot
