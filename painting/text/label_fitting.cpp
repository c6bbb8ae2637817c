// The label rule: the natural place, moved into the room, shrunk when the room is too small.
#include "painting/text/label_fitting.h"

#include <algorithm>

namespace tessil::host {

namespace {

// A hair under the exact ratio, so a shrunk text's rounded extent still fits.
constexpr double kFitMargin = 1.0 - 1e-6;

// The start of a span of `length` placed at `natural`, moved the least to lie in [low, high].
double moveInto(double natural, double length, double low, double high) {
  return std::max(low, std::min(natural, high - length));
}

}  // namespace

FittedText fitLabelText(const PixelRect& label, platform::Alignment alignment, const TextExtent& text,
                        const Room& room) {
  FittedText fitted;
  if (!(room.width() > 0 && room.height() > 0) || !(text.width() > 0 && text.height() > 0)) return fitted;
  fitted.shown = true;
  fitted.scale = std::min({1.0, room.width() / text.width() * kFitMargin, room.height() / text.height() * kFitMargin});
  const double width = text.width() * fitted.scale;
  const double height = text.height() * fitted.scale;

  double left = label.left;
  if (alignment == platform::Alignment::Centre) left = label.left + (label.width - width) / 2;
  if (alignment == platform::Alignment::Right) left = label.right() - width;
  left = moveInto(left, width, room.left, room.right);
  const double top = moveInto(label.top, height, room.top, room.bottom);

  fitted.originX = left - text.inkLeft * fitted.scale;
  fitted.baseline = top + text.ascent * fitted.scale;
  return fitted;
}

}  // namespace tessil::host
