// The label rules: one size per axis, room up to halfway to each neighbour, every other label
// hidden where they cannot keep apart.
#include "painting/text/label_fitting.h"

#include <algorithm>
#include <cmath>

namespace tessil::host {

namespace {

// A hair under the exact ratio, so a shrunk text's rounded extent still fits.
constexpr double kFitMargin = 1.0 - 1e-6;
// Each side of a label's room along an axis of labels side by side gives up this share of
// an em, so neighbouring texts keep twice it apart.
constexpr double kGapShare = 0.25;

// The start of a span of `length` placed at `natural`, moved the least to lie in [low, high];
// where it cannot, it starts at `low` when `keepLow`, else ends at `high`.
double moveInto(double natural, double length, double low, double high, bool keepLow) {
  if (length > high - low) return keepLow ? low : high - length;
  return std::max(low, std::min(natural, high - length));
}

bool hasText(const TextExtent& text) { return text.width() > 0 && text.height() > 0; }

double centreAlong(const PixelRect& place, AxisRun run) {
  return run == AxisRun::Across ? place.left + place.width / 2.0 : place.top + place.height / 2.0;
}

}  // namespace

double fittingScale(const TextExtent& text, double width, double height) {
  if (!(width > 0 && height > 0) || !hasText(text)) return 0;
  return std::min({1.0, width / text.width() * kFitMargin, height / text.height() * kFitMargin});
}

FittedText placeText(const PixelRect& label, platform::Alignment alignment, const TextExtent& text, const Room& room,
                     double scale, PlotSide plotSide, const double* centre) {
  FittedText fitted;
  if (!(room.width() > 0 && room.height() > 0) || !hasText(text) || !(scale > 0)) return fitted;
  fitted.shown = true;
  fitted.scale = scale;
  const double width = text.width() * scale;
  const double height = text.height() * scale;

  double left = label.left;
  if (centre)
    left = *centre - width / 2;
  else if (alignment == platform::Alignment::Centre)
    left = label.left + (label.width - width) / 2;
  else if (alignment == platform::Alignment::Right)
    left = label.right() - width;
  // Too wide for its room, a y label keeps off the plot surface on its right; any other
  // text is centred on its room.
  if (width > room.width() && plotSide != PlotSide::PlotRight)
    left = room.left + (room.width() - width) / 2;
  else
    left = moveInto(left, width, room.left, room.right, false);
  const double top = moveInto(label.top, height, room.top, room.bottom, plotSide == PlotSide::PlotAbove);

  fitted.originX = left - text.inkLeft * scale;
  fitted.baseline = top + text.ascent * scale;
  return fitted;
}

std::vector<FittedText> fitAxisLabels(std::span<const AxisLabel> labels, AxisRun run, const AxisRoom& room,
                                      double setSize) {
  std::vector<FittedText> fitted(labels.size());
  // The labels with text, in their order along the axis.
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < labels.size(); ++i)
    if (hasText(labels[i].extent)) order.push_back(i);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return centreAlong(labels[a].place, run) < centreAlong(labels[b].place, run);
  });
  if (order.empty() || !(setSize > 0)) return fitted;
  const double floorScale = std::min(1.0, kFloorSize / setSize);
  const double crossRoom = room.crossHigh - room.crossLow;

  std::vector<std::size_t> shown = order;
  struct Share {
    double from, to;   // along the axis
    double sides = 0;  // neighbours on the axis
  };
  std::vector<Share> shares;
  double scale = 0;
  while (true) {
    shares.assign(shown.size(), {room.low, room.high, 0});
    for (std::size_t k = 0; k < shown.size(); ++k) {
      const double own = centreAlong(labels[shown[k]].place, run);
      if (k > 0) {
        shares[k].from = std::max(room.low, (own + centreAlong(labels[shown[k - 1]].place, run)) / 2);
        ++shares[k].sides;
      }
      if (k + 1 < shown.size()) {
        shares[k].to = std::min(room.high, (own + centreAlong(labels[shown[k + 1]].place, run)) / 2);
        ++shares[k].sides;
      }
    }
    // The largest scale at which every shown label fits along the axis (with its gaps) and
    // across it.
    double along = 1, across = 1;
    for (std::size_t k = 0; k < shown.size(); ++k) {
      const TextExtent& text = labels[shown[k]].extent;
      const double length = shares[k].to - shares[k].from;
      const double need = run == AxisRun::Across ? text.width() + kGapShare * shares[k].sides * setSize : text.height();
      along = std::min(along, length > 0 ? length / need * kFitMargin : 0.0);
      const double crossNeed = run == AxisRun::Across ? text.height() : text.width();
      across = std::min(across, crossRoom > 0 ? crossRoom / crossNeed * kFitMargin : 0.0);
    }
    scale = std::min(along, across);
    if (scale >= floorScale) break;
    // Along the axis even the floor size would run texts together: fewer labels.
    if (along < floorScale && shown.size() > 1) {
      std::vector<std::size_t> kept;
      for (std::size_t k = 0; k < shown.size(); k += 2) kept.push_back(shown[k]);
      shown = std::move(kept);
      continue;
    }
    scale = floorScale;
    break;
  }

  const PlotSide plotSide = run == AxisRun::Across ? PlotSide::PlotAbove : PlotSide::PlotRight;
  for (std::size_t k = 0; k < shown.size(); ++k) {
    const AxisLabel& label = labels[shown[k]];
    const double gap = run == AxisRun::Across ? kGapShare * setSize * scale : 0.0;
    const double from = shares[k].from + (k > 0 ? gap : 0.0);
    const double to = shares[k].to - (k + 1 < shown.size() ? gap : 0.0);
    const Room own = run == AxisRun::Across ? Room{from, room.crossLow, to, room.crossHigh}
                                            : Room{room.crossLow, from, room.crossHigh, to};
    fitted[shown[k]] = placeText(label.place, label.alignment, label.extent, own, scale, plotSide);
  }
  return fitted;
}

}  // namespace tessil::host
