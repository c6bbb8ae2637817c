// Allocation and filling of in-memory images.
#include "platform/elements/bitmap.h"

#include <algorithm>
#include <new>

#include "platform/runtime/runtime_error.h"

namespace tessil::platform {

Bitmap::Bitmap(int32_t width, int32_t height, Rgb fill) {
  if (width < 0 || height < 0) raiseError(ErrorNumber::InvalidPropertyValue);
  if (width > kMaxSide || height > kMaxSide || int64_t{width} * height > kMaxPixels)
    raiseError(ErrorNumber::OutOfMemory);
  try {
    pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
  } catch (const std::bad_alloc&) {
    raiseError(ErrorNumber::OutOfMemory);
  }
  width_ = width;
  height_ = height;
}

void Bitmap::fill(Rgb color) {
  // One row pixel by pixel, the others copied from it: three-byte pixels fill slowly one
  // at a time, and every clear of a plot surface fills it whole.
  if (pixels_.empty()) return;
  const auto row = pixels_.begin() + width_;
  std::fill(pixels_.begin(), row, color);
  for (auto next = row; next != pixels_.end(); next += width_) std::copy(pixels_.begin(), row, next);
}

void Bitmap::copyFrom(const Bitmap& other) {
  const int32_t w = std::min(width_, other.width_);
  const int32_t h = std::min(height_, other.height_);
  for (int32_t y = 0; y < h; ++y)
    std::copy_n(other.pixels_.begin() + static_cast<std::ptrdiff_t>(other.index(0, y)), w,
                pixels_.begin() + static_cast<std::ptrdiff_t>(index(0, y)));
}

}  // namespace tessil::platform
