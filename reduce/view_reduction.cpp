// Four rows per pixel column of a view, kept in one pass over rows in any order.
#include "reduce/view_reduction.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessil::plot {

ViewReduction::ViewReduction(const ViewColumns& columns, std::vector<double> breaks)
    : columns_(columns), breaks_(std::move(breaks)) {
  constexpr int32_t outer = ViewColumns::kEdgeColumns + 1;
  std::sort(breaks_.begin(), breaks_.end());
  breaks_.erase(std::unique(breaks_.begin(), breaks_.end()), breaks_.end());
  std::erase_if(breaks_, [&](double x) { return std::isnan(x) || columns_.column(x) < -outer; });
  const std::size_t width = static_cast<std::size_t>(std::max(columns.pixelWidth(), 0)) + 2 * outer;
  // A column's place moves on by one for each break before it: the breaks in x order fall
  // in columns in order, and each opens one more run in its column.
  firstSlot_.resize(width);
  std::size_t before = 0;
  for (std::size_t column = 0; column < width; ++column) {
    firstSlot_[column] = column + before;
    while (before < breaks_.size() && static_cast<std::size_t>(columns_.column(breaks_[before]) + outer) == column)
      ++before;
  }
  slots_.resize(width + breaks_.size());
}

void ViewReduction::add(double x, double y) {
  ++rows_;
  if (std::isnan(x) || std::isnan(y)) return;
  const int32_t column = columns_.column(x);
  if (column < -ViewColumns::kEdgeColumns - 1) return;
  std::size_t index = static_cast<std::size_t>(column + ViewColumns::kEdgeColumns + 1);
  // Past the column's place, one slot on for each break at or before x: those of earlier
  // columns move the column's first slot on, those of its own open its next runs.
  if (!breaks_.empty())
    index += static_cast<std::size_t>(std::upper_bound(breaks_.begin(), breaks_.end(), x) - breaks_.begin());
  Column& slot = slots_[index];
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
  const auto addBreak = [&](double x) {
    if (!kept.empty() && !std::isnan(kept.back().y)) kept.push_back({x, std::numeric_limits<double>::quiet_NaN()});
  };
  const std::size_t right = firstSlot_.size() - 1;
  for (std::size_t column = 0; column <= right; ++column) {
    const std::size_t first = firstSlot_[column];
    const std::size_t end = column == right ? slots_.size() : firstSlot_[column + 1];
    // The break before run k of this column is break number first - column + k - 1.
    const std::size_t breakBase = first - column;
    if (column == 0) {
      // Left of the edge columns only what the line enters from: the last run's last row.
      if (slots_[end - 1].used) kept.push_back(slots_[end - 1].last);
      continue;
    }
    for (std::size_t i = first; i < end; ++i) {
      if (i > first) addBreak(breaks_[breakBase + (i - first) - 1]);
      const Column& slot = slots_[i];
      if (!slot.used) continue;
      if (column == right) {
        // Right of them only what the line leaves to: the first run's first row.
        if (i == first) kept.push_back(slot.first);
        break;
      }
      ViewPoint four[] = {slot.first, slot.lowest, slot.highest, slot.last};
      std::sort(std::begin(four), std::end(four));
      for (const ViewPoint& p : four)
        if (kept.empty() || !(kept.back() == p)) kept.push_back(p);
    }
  }
  return kept;
}

}  // namespace tessil::plot
