// Clearing, line drawing with clipping, and repaint notices of the picture box.
#include "platform/elements/picture_box.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "platform/runtime/runtime_error.h"

namespace tessil::platform {

namespace {

// The largest double below a positive finite `size`.
double justBelow(double size) { return std::bit_cast<double>(std::bit_cast<uint64_t>(size) - 1); }

// Cohen-Sutherland clipping of the segment p0-p1 (in pixel units) to [0, maxX] x [0, maxY].
// Returns false when nothing of it lies inside. Each step puts an end point exactly on a
// boundary and works the other coordinate out from the slope, so even ends at 1e30 keep
// the part of the segment that crosses the surface (a parametric clip loses it to
// rounding). Done in doubles: any finite input is safe.
[[gnu::noinline]] bool clipToImage(double& x0, double& y0, double& x1, double& y1, double maxX, double maxY) {
  enum : unsigned { kInside = 0, kLeft = 1, kRight = 2, kTop = 4, kBottom = 8 };
  auto outcode = [&](double x, double y) {
    unsigned code = kInside;
    if (x < 0) code |= kLeft;
    else if (x > maxX) code |= kRight;
    if (y < 0) code |= kTop;
    else if (y > maxY) code |= kBottom;
    return code;
  };
  unsigned code0 = outcode(x0, y0), code1 = outcode(x1, y1);
  // Each pass moves one end onto a boundary it was outside of; four passes per end suffice.
  for (int pass = 0; pass < 8; ++pass) {
    if ((code0 | code1) == kInside) break;
    if (code0 & code1) return false;
    const unsigned outside = code0 ? code0 : code1;
    double x = 0, y = 0;
    if (outside & kBottom) {
      x = x0 + (x1 - x0) * ((maxY - y0) / (y1 - y0));
      y = maxY;
    } else if (outside & kTop) {
      x = x0 + (x1 - x0) * ((0 - y0) / (y1 - y0));
      y = 0;
    } else if (outside & kRight) {
      y = y0 + (y1 - y0) * ((maxX - x0) / (x1 - x0));
      x = maxX;
    } else {
      y = y0 + (y1 - y0) * ((0 - x0) / (x1 - x0));
      x = 0;
    }
    if (outside == code0) {
      x0 = x, y0 = y, code0 = outcode(x0, y0);
    } else {
      x1 = x, y1 = y, code1 = outcode(x1, y1);
    }
  }
  if (code0 & code1) return false;
  // Rounding may leave an end a hair outside a boundary: it belongs on the edge.
  x0 = std::clamp(x0, 0.0, maxX);
  y0 = std::clamp(y0, 0.0, maxY);
  x1 = std::clamp(x1, 0.0, maxX);
  y1 = std::clamp(y1, 0.0, maxY);
  return true;
}

// The clipping of the segment p0-p1 to the image of w x h pixels, where pixel i covers
// [i, i + 1) and so the last column's right edge is just inside w.
bool clipSegment(double& x0, double& y0, double& x1, double& y1, double w, double h) {
  const double maxX = justBelow(w);
  const double maxY = justBelow(h);
  // A segment inside the image keeps t0 = 0 and t1 = 1 through the clipping, so its
  // divisions are skipped; the far end is formed exactly as the clipping forms it.
  if (x0 >= 0.0 && x0 <= maxX && x1 >= 0.0 && x1 <= maxX && y0 >= 0.0 && y0 <= maxY && y1 >= 0.0 && y1 <= maxY)
      [[likely]] {
    x1 = std::clamp(x0 + (x1 - x0), 0.0, maxX);
    y1 = std::clamp(y0 + (y1 - y0), 0.0, maxY);
    return true;
  }
  return clipToImage(x0, y0, x1, y1, maxX, maxY);
}

}  // namespace

int32_t twipsToPixels(double twips) {
  const double pixels = std::floor(twips / kTwipsPerPixel + 0.5);
  // Beyond the largest bitmap the size cannot be held; the bitmap reports it.
  if (!(pixels < static_cast<double>(Bitmap::kMaxSide) * 2)) return Bitmap::kMaxSide + 1;
  return static_cast<int32_t>(std::max(0.0, pixels));
}

PictureBox::PictureBox(std::string name) : Element(std::move(name)) {
  image_ = Bitmap(0, 0, resolveColor(backColor_));
}

void PictureBox::setBackColor(OleColor color) {
  backColor_ = acceptColor(color);
  cls();
}

void PictureBox::cls() {
  image_.fill(resolveColor(backColor_));
  changed_ = {0, 0, image_.width(), image_.height()};
  if (observer_) observer_->cleared(*this);
}

void PictureBox::sizeChanged() {
  Bitmap resized(twipsToPixels(width()), twipsToPixels(height()), resolveColor(backColor_));
  resized.copyFrom(image_);
  image_ = std::move(resized);
  changed_ = {0, 0, image_.width(), image_.height()};
}

inline void PictureBox::markChanged(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (changed_.empty()) {
    changed_ = {left, top, right - left + 1, bottom - top + 1};
    return;
  }
  const int32_t newLeft = std::min(changed_.left, left), newTop = std::min(changed_.top, top);
  const int32_t newRight = std::max(changed_.left + changed_.width - 1, right);
  const int32_t newBottom = std::max(changed_.top + changed_.height - 1, bottom);
  changed_ = {newLeft, newTop, newRight - newLeft + 1, newBottom - newTop + 1};
}

void PictureBox::line(float x1, float y1, float x2, float y2) {
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
    raiseError(ErrorNumber::Overflow);
  if (observer_) observer_->lineDrawn(*this, x1, y1, x2, y2);
  if (!autoRedraw_ || image_.width() == 0 || image_.height() == 0) return;

  double px0 = x1 / kTwipsPerPixel, py0 = y1 / kTwipsPerPixel;
  double px1 = x2 / kTwipsPerPixel, py1 = y2 / kTwipsPerPixel;
  if (!clipSegment(px0, py0, px1, py1, image_.width(), image_.height())) return;

  // The clipped end points lie inside the image, so the walk is at most w + h steps long.
  int32_t x = static_cast<int32_t>(px0), y = static_cast<int32_t>(py0);
  const int32_t xEnd = static_cast<int32_t>(px1), yEnd = static_cast<int32_t>(py1);
  const int32_t dx = std::abs(xEnd - x), dy = -std::abs(yEnd - y);
  const int32_t stepX = x < xEnd ? 1 : -1, stepY = y < yEnd ? 1 : -1;
  int32_t error = dx + dy;
  // Every pixel of the walk lies in the box of its two ends.
  markChanged(std::min(x, xEnd), std::min(y, yEnd), std::max(x, xEnd), std::max(y, yEnd));
  for (;;) {
    image_.setPixel(x, y, foreRgb_);
    if (x == xEnd && y == yEnd) break;
    const int32_t doubled = 2 * error;
    if (doubled >= dy) {
      error += dy;
      x += stepX;
    }
    if (doubled <= dx) {
      error += dx;
      y += stepY;
    }
  }
}

void PictureBox::refresh() {
  const PixelRegion changed = changed_;
  changed_ = {};
  if (observer_) observer_->refreshed(*this, changed);
}

}  // namespace tessil::platform
