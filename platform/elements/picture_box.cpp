// Clearing, line drawing with clipping (its pixels left pending), and repaint notices of the
// picture box.
#include "platform/elements/picture_box.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <new>

#include "platform/runtime/runtime_error.h"
#include "platform/elements/segment_clipping.h"

namespace tessil::platform {

namespace {

// The largest double below a positive finite `size`.
double justBelow(double size) { return std::bit_cast<double>(std::bit_cast<uint64_t>(size) - 1); }

// True when the segment p0-p1 lies inside the image of w x h pixels, where pixel i covers
// [i, i + 1) and so the last column's right edge is just inside w. Such a segment keeps
// both ends exactly as they are, as the clipping would keep them: the far end of one
// segment is the pixel where the next one starts.
bool inside(double x0, double y0, double x1, double y1, double w, double h) {
  const double maxX = justBelow(w);
  const double maxY = justBelow(h);
  return x0 >= 0.0 && x0 <= maxX && x1 >= 0.0 && x1 <= maxX && y0 >= 0.0 && y0 <= maxY && y1 >= 0.0 && y1 <= maxY;
}

// The clipping of the segment p0-p1 to the image of w x h pixels.
bool clipSegment(double& x0, double& y0, double& x1, double& y1, double w, double h) {
  return clipSegmentToBox(x0, y0, x1, y1, justBelow(w), justBelow(h));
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
  drawn_.background = resolveColor(backColor_);
}

void PictureBox::setBackColor(OleColor color) {
  backColor_ = acceptColor(color);
  cls();
}

void PictureBox::cls() {
  // Walks still pending would be painted over: they are dropped unwritten.
  image_.defer(nullptr);
  walks_.clear();
  image_.clear(resolveColor(backColor_));
  drawn_.background = resolveColor(backColor_);
  drawn_.segments.clear();
  changed_ = {0, 0, image_.width(), image_.height()};
  if (observer_) observer_->cleared(*this);
}

void PictureBox::sizeChanged() {
  Bitmap resized = Bitmap::blank(twipsToPixels(width()), twipsToPixels(height()), resolveColor(backColor_));
  // Made before anything changes, so a list that cannot be had leaves the box as it was.
  DrawnSegments kept =
      drawingWithin(std::min(image_.width(), resized.width()), std::min(image_.height(), resized.height()));
  // Reading the old image writes the walks pending on it; when nothing of it is kept they
  // are dropped with it.
  resized.copyFrom(image_);
  drawn_.segments = std::move(kept);
  walks_.clear();
  image_ = std::move(resized);
  changed_ = {0, 0, image_.width(), image_.height()};
}

DrawnSegments PictureBox::drawingWithin(int32_t width, int32_t height) const {
  DrawnSegments kept;
  if (drawn_.segments.empty() || width == 0 || height == 0) return kept;
  // The image keeps its top-left part; of each segment, only what lay on that part was
  // kept, so what the list holds is cut to it.
  const double maxX = width * kTwipsPerPixel, maxY = height * kTwipsPerPixel;
  try {
    for (const DrawnSegment segment : drawn_.segments) {
      double x0 = segment.x1, y0 = segment.y1, x1 = segment.x2, y1 = segment.y2;
      if (!clipSegmentToBox(x0, y0, x1, y1, maxX, maxY)) continue;
      kept.add({static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1), static_cast<float>(y1),
                segment.color});
    }
  } catch (const std::bad_alloc&) {
    raiseError(ErrorNumber::OutOfMemory);
  }
  return kept;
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
  const int32_t width = image_.width();
  bool lands = true;
  if (!inside(px0, py0, px1, py1, width, image_.height())) [[unlikely]] {
    // Clipped in a copy, so the ends of the usual segment, which lies inside, stay in registers.
    double ends[4] = {px0, py0, px1, py1};
    lands = clipSegment(ends[0], ends[1], ends[2], ends[3], width, image_.height());
    px0 = ends[0], py0 = ends[1], px1 = ends[2], py1 = ends[3];
  }
  try {
    drawn_.segments.add({x1, y1, x2, y2, foreRgb_});
  } catch (const std::bad_alloc&) {
    raiseError(ErrorNumber::OutOfMemory);
  }
  if (!lands) return;

  // The clipped end points lie inside the image.
  const int32_t x = static_cast<int32_t>(px0), y = static_cast<int32_t>(py0);
  const int32_t xEnd = static_cast<int32_t>(px1), yEnd = static_cast<int32_t>(py1);
  // The pixels are written when the image's pixels are needed; the walk is known now.
  try {
    walks_.add({x, y, xEnd, yEnd, foreRgb_});
  } catch (const std::bad_alloc&) {
    // A segment that cannot be walked is not kept either.
    drawn_.segments.removeLast();
    raiseError(ErrorNumber::OutOfMemory);
  }
  image_.defer(&walks_);
  // Every pixel of the walk lies in the box of its two ends.
  markChanged(std::min(x, xEnd), std::min(y, yEnd), std::max(x, xEnd), std::max(y, yEnd));
}

void PictureBox::expectSegments(std::size_t count) noexcept {
  try {
    drawn_.segments.reserve(count);
    walks_.reserve(count);
  } catch (const std::exception&) {
    // Only a hint: each segment still asks for its own room when it is drawn.
  }
}

void PictureBox::refresh() {
  const PixelRegion changed = changed_;
  changed_ = {};
  if (observer_) observer_->refreshed(*this, changed);
}

}  // namespace tessil::platform
