// Allocation, filling and deferred painting of in-memory images.
#include "platform/elements/bitmap.h"

#include <algorithm>
#include <new>
#include <utility>

#include "platform/runtime/runtime_error.h"

namespace tessil::platform {

void Bitmap::allocate(int32_t width, int32_t height) {
  if (width < 0 || height < 0) raiseError(ErrorNumber::InvalidPropertyValue);
  if (width > kMaxSide || height > kMaxSide || int64_t{width} * height > kMaxPixels)
    raiseError(ErrorNumber::OutOfMemory);
  try {
    pixels_.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  } catch (const std::bad_alloc&) {
    raiseError(ErrorNumber::OutOfMemory);
  }
  width_ = width;
  height_ = height;
}

Bitmap::Bitmap(int32_t width, int32_t height, Rgb fill) {
  allocate(width, height);
  pixels_.assign(count(), fill);
}

Bitmap Bitmap::blank(int32_t width, int32_t height, Rgb fill) {
  Bitmap image;
  image.allocate(width, height);
  image.clear(fill);
  return image;
}

Bitmap::Bitmap(const Bitmap& other) : width_(other.width_), height_(other.height_) {
  // The copy holds the drawing as its pixels; a copy of a blank image stays blank.
  other.settle();
  painted_ = other.painted_;
  blankColor_ = other.blankColor_;
  // A blank copy needs the room to be painted in later, as the original has it.
  pixels_.reserve(count());
  pixels_ = other.pixels_;
}

Bitmap::Bitmap(Bitmap&& other) noexcept
    : width_(other.width_),
      height_(other.height_),
      pixels_(std::move(other.pixels_)),
      painted_(other.painted_),
      blankColor_(other.blankColor_),
      pending_(std::exchange(other.pending_, nullptr)) {}

Bitmap& Bitmap::operator=(Bitmap&& other) noexcept {
  if (this != &other) {
    width_ = other.width_;
    height_ = other.height_;
    pixels_ = std::move(other.pixels_);
    painted_ = other.painted_;
    blankColor_ = other.blankColor_;
    pending_ = std::exchange(other.pending_, nullptr);
  }
  return *this;
}

Bitmap& Bitmap::operator=(const Bitmap& other) {
  if (this != &other) {
    Bitmap copy(other);
    *this = std::move(copy);
  }
  return *this;
}

void Bitmap::clear(Rgb color) noexcept {
  settle();
  // Pixels written already are filled at once: their memory is in use anyway, and painting
  // them later would write them twice.
  if (painted_ && !pixels_.empty()) return fillRows(color);
  pixels_.clear();
  painted_ = false;
  blankColor_ = color;
}

void Bitmap::paintBlank() const noexcept {
  // Within the capacity reserved when the size was taken: no allocation, so no failure.
  pixels_.resize(count());
  fillRows(blankColor_);
  painted_ = true;
}

void Bitmap::drawPending() const noexcept {
  // Forgotten first: the drawing reads the image through its pixels, never through this.
  PendingDrawing* const drawing = std::exchange(pending_, nullptr);
  if (!painted_) paintBlank();
  drawing->drawInto(pixels_.data(), width_, height_);
}

void Bitmap::fill(Rgb color) {
  paint();
  fillRows(color);
}

void Bitmap::fillRows(Rgb color) const noexcept {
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
  if (w == 0 || h == 0) return;
  other.settle();
  if (!other.painted_) {
    // The overlap takes the other image's one colour; nothing to write when it is this
    // image's blank colour too.
    if (!painted_ && blankColor_ == other.blankColor_) return;
    paint();
    for (int32_t y = 0; y < h; ++y)
      std::fill_n(pixels_.begin() + static_cast<std::ptrdiff_t>(index(0, y)), w, other.blankColor_);
    return;
  }
  paint();
  for (int32_t y = 0; y < h; ++y)
    std::copy_n(other.pixels_.begin() + static_cast<std::ptrdiff_t>(other.index(0, y)), w,
                pixels_.begin() + static_cast<std::ptrdiff_t>(index(0, y)));
}

}  // namespace tessil::platform
