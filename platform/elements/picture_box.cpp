// Clearing, line drawing with clipping and its deferred pixel walk, and repaint notices of
// the picture box.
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

// The pixels a segment's walk starts and ends on.
struct PixelEnds {
  int32_t x, y, xEnd, yEnd;
};

// The end pixels of the segment from (x1, y1) to (x2, y2) in twips, clipped to an image of
// width x height pixels; false when none of it lies on the image.
inline bool pixelEnds(float x1, float y1, float x2, float y2, int32_t width, int32_t height, PixelEnds& ends) {
  double px0 = x1 / kTwipsPerPixel, py0 = y1 / kTwipsPerPixel;
  double px1 = x2 / kTwipsPerPixel, py1 = y2 / kTwipsPerPixel;
  if (!inside(px0, py0, px1, py1, width, height)) [[unlikely]] {
    // Clipped in a copy, so the ends of the usual segment, which lies inside, stay in registers.
    double clipped[4] = {px0, py0, px1, py1};
    if (!clipSegment(clipped[0], clipped[1], clipped[2], clipped[3], width, height)) return false;
    px0 = clipped[0], py0 = clipped[1], px1 = clipped[2], py1 = clipped[3];
  }
  ends = {static_cast<int32_t>(px0), static_cast<int32_t>(py0), static_cast<int32_t>(px1), static_cast<int32_t>(py1)};
  return true;
}

// Bresenham's walk between two pixels of an image `width` pixels wide, both ends set.
inline void walk(Rgb* pixels, int32_t width, const PixelEnds& ends, Rgb color) {
  const int32_t x = ends.x, y = ends.y, xEnd = ends.xEnd, yEnd = ends.yEnd;
  const int32_t dx = std::abs(xEnd - x), dy = -std::abs(yEnd - y);
  const int32_t stepX = x < xEnd ? 1 : -1, stepY = y < yEnd ? 1 : -1;
  // The walk moves a pointer: a step in x is one pixel, a step in y one row, and the walk
  // ends on the far end's pixel. The ends lie inside the image, so it is at most w + h
  // steps long.
  Rgb* pixel = pixels + static_cast<std::ptrdiff_t>(y) * width + x;
  const Rgb* const last = pixels + static_cast<std::ptrdiff_t>(yEnd) * width + xEnd;
  const std::ptrdiff_t rowStep = stepY * static_cast<std::ptrdiff_t>(width);
  int32_t error = dx + dy;
  for (;;) {
    *pixel = color;
    if (pixel == last) break;
    const int32_t doubled = 2 * error;
    if (doubled >= dy) {
      error += dy;
      pixel += stepX;
    }
    if (doubled <= dx) {
      error += dx;
      pixel += rowStep;
    }
  }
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
  // Segments not walked yet would be painted over: they are dropped unwalked.
  image_.defer(nullptr);
  walked_ = 0;
  image_.clear(resolveColor(backColor_));
  drawn_.background = resolveColor(backColor_);
  drawn_.segments.clear();
  changed_ = {0, 0, image_.width(), image_.height()};
  if (observer_) observer_->cleared(*this);
}

void PictureBox::sizeChanged() {
  Bitmap resized = Bitmap::blank(twipsToPixels(width()), twipsToPixels(height()), resolveColor(backColor_));
  // Reading the old image walks what is pending on it, before the list is cut to the new size.
  resized.copyFrom(image_);
  keepDrawingWithin(std::min(image_.width(), resized.width()), std::min(image_.height(), resized.height()));
  walked_ = drawn_.segments.size();
  image_ = std::move(resized);
  changed_ = {0, 0, image_.width(), image_.height()};
}

void PictureBox::keepDrawingWithin(int32_t width, int32_t height) {
  if (drawn_.segments.empty()) return;
  // The image keeps its top-left part; of each segment, only what lay on that part was
  // kept, so what the list holds is cut to it.
  const double maxX = width * kTwipsPerPixel, maxY = height * kTwipsPerPixel;
  std::size_t kept = 0;
  for (const DrawnSegment& segment : drawn_.segments) {
    double x0 = segment.x1, y0 = segment.y1, x1 = segment.x2, y1 = segment.y2;
    if (width == 0 || height == 0 || !clipSegmentToBox(x0, y0, x1, y1, maxX, maxY)) continue;
    drawn_.segments[kept++] = {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1),
                               static_cast<float>(y1), segment.color};
  }
  drawn_.segments.resize(kept);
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
  try {
    drawn_.segments.push_back({x1, y1, x2, y2, foreRgb_});
  } catch (const std::bad_alloc&) {
    raiseError(ErrorNumber::OutOfMemory);
  }
  // The pixels are walked when the image is read; the region they change is known now.
  image_.defer(this);
  PixelEnds ends;
  if (!pixelEnds(x1, y1, x2, y2, image_.width(), image_.height(), ends)) return;
  // Every pixel of the walk lies in the box of its two ends.
  markChanged(std::min(ends.x, ends.xEnd), std::min(ends.y, ends.yEnd), std::max(ends.x, ends.xEnd),
              std::max(ends.y, ends.yEnd));
}

void PictureBox::drawInto(Rgb* pixels, int32_t width, int32_t height) noexcept {
  // The segments kept hold the very floats `line` was given, so each walks from the pixel
  // ends `line` marked changed.
  const std::vector<DrawnSegment>& segments = drawn_.segments;
  for (std::size_t i = walked_; i < segments.size(); ++i) {
    const DrawnSegment& segment = segments[i];
    PixelEnds ends;
    if (pixelEnds(segment.x1, segment.y1, segment.x2, segment.y2, width, height, ends))
      walk(pixels, width, ends, segment.color);
  }
  walked_ = segments.size();
}

void PictureBox::expectSegments(std::size_t count) noexcept {
  try {
    drawn_.segments.reserve(drawn_.segments.size() + count);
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
