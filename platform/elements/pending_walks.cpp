// Bresenham's walk, and the packing of walks that wait for their image to be read.
#include "platform/elements/pending_walks.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "platform/elements/unwritten_room.h"

namespace tessil::platform {

namespace {

// Sets the pixels of the walk in an image `width` pixels wide; with `nearSet`, the walk's
// near end is set already (a chained walk starts on the pixel the one before ended on).
template <bool nearSet>
inline void walkPixels(Rgb* pixels, int32_t width, const PixelWalk& walk) {
  const int32_t x = walk.x, y = walk.y, xEnd = walk.xEnd, yEnd = walk.yEnd;
  const int32_t dx = std::abs(xEnd - x), dy = -std::abs(yEnd - y);
  const int32_t stepX = x < xEnd ? 1 : -1, stepY = y < yEnd ? 1 : -1;
  // The walk moves a pointer: a step in x is one pixel, a step in y one row, and the walk
  // ends on the far end's pixel. The ends lie on the image, so it is at most w + h steps.
  const Rgb color = walk.color;
  Rgb* pixel = pixels + static_cast<std::ptrdiff_t>(y) * width + x;
  Rgb* const last = pixels + static_cast<std::ptrdiff_t>(yEnd) * width + xEnd;
  if (dx <= 1 && dy >= -1) {
    // Its ends are the whole walk. The usual walk of a dense curve is taken so without a
    // branch on its length, which differs from walk to walk.
    if (!nearSet) *pixel = color;
    *last = color;
    return;
  }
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

void PendingWalks::addStart(const PixelWalk& walk) {
  if (count_ == capacity_) growUnwritten(steps_, count_, capacity_, doubledRoom(capacity_));
  const int32_t dx = walk.xEnd - walk.x, dy = walk.yEnd - walk.y;
  if (place(walk.x, walk.y, walk.color) == lastEnd_ && fitsStep(dx) && fitsStep(dy)) {
    steps_[count_] = step(dx, dy);
    count_ += (dx | dy) != 0;
  } else {
    starts_.push_back({count_, static_cast<uint16_t>(walk.x), static_cast<uint16_t>(walk.y),
                       static_cast<uint16_t>(walk.xEnd), static_cast<uint16_t>(walk.yEnd), walk.color});
    steps_[count_++] = step(0, 0);
  }
  lastEnd_ = place(walk.xEnd, walk.yEnd, walk.color);
}

void PendingWalks::reserve(std::size_t count) noexcept {
  try {
    growUnwritten(steps_, count_, capacity_, count_ + count);
  } catch (const std::bad_alloc&) {
    // Each walk still asks for its own room when it is taken on.
  }
}

void PendingWalks::clear() noexcept {
  count_ = 0;
  lastEnd_ = kNowhere;
  starts_.clear();
}

void PendingWalks::drawInto(Rgb* pixels, int32_t width, int32_t) noexcept {
  // The steps begin with a start, and each start is followed by the steps chained on it.
  for (std::size_t s = 0; s < starts_.size(); ++s) {
    const Start& start = starts_[s];
    PixelWalk walk{start.x, start.y, start.xEnd, start.yEnd, start.color};
    walkPixels<false>(pixels, width, walk);
    const std::size_t end = s + 1 < starts_.size() ? starts_[s + 1].step : count_;
    for (std::size_t i = start.step + 1; i < end; ++i) {
      walk.x = walk.xEnd, walk.y = walk.yEnd;
      walk.xEnd += stepX(steps_[i]), walk.yEnd += stepY(steps_[i]);
      walkPixels<true>(pixels, width, walk);
    }
  }
  clear();
}

}  // namespace tessil::platform
