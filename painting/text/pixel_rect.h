// Rectangles of whole pixels, for placing and clipping what the host paints.
#pragma once

#include <algorithm>
#include <cstdint>

namespace tessil::host {

/// A rectangle of pixels: `left`, `top` included, `left + width`, `top + height` excluded.
struct PixelRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;

  int32_t right() const noexcept { return left + width; }
  int32_t bottom() const noexcept { return top + height; }
  bool empty() const noexcept { return width <= 0 || height <= 0; }
  bool contains(int32_t x, int32_t y) const noexcept { return x >= left && x < right() && y >= top && y < bottom(); }

  /// The part both rectangles cover; empty (zero size) when they do not meet.
  PixelRect intersection(const PixelRect& other) const noexcept {
    const int32_t l = std::max(left, other.left), t = std::max(top, other.top);
    const int32_t r = std::min(right(), other.right()), b = std::min(bottom(), other.bottom());
    if (r <= l || b <= t) return {l, t, 0, 0};
    return {l, t, r - l, b - t};
  }

  /// The smallest rectangle covering both.
  static PixelRect bounding(const PixelRect& a, const PixelRect& b) noexcept {
    const int32_t l = std::min(a.left, b.left), t = std::min(a.top, b.top);
    return {l, t, std::max(a.right(), b.right()) - l, std::max(a.bottom(), b.bottom()) - t};
  }

  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

}  // namespace tessil::host
