// A pixel image held in memory: the persistent image of a picture box, a painted control.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/runtime/color.h"

namespace tessil::platform {

/// A width x height image of RGB pixels, rows from the top.
class Bitmap {
 public:
  /// The largest side and pixel count the runtime allocates (a 32768-pixel side, 32 Mi pixels,
  /// beyond any screen); beyond them a size is error 7.
  static constexpr int32_t kMaxSide = 1 << 15;
  static constexpr int64_t kMaxPixels = int64_t{1} << 25;

  Bitmap() = default;
  /// An image of the given size filled with `fill`; error 7 for a size beyond the limits.
  Bitmap(int32_t width, int32_t height, Rgb fill);

  int32_t width() const noexcept { return width_; }
  int32_t height() const noexcept { return height_; }

  Rgb pixel(int32_t x, int32_t y) const { return pixels_[index(x, y)]; }
  void setPixel(int32_t x, int32_t y, Rgb color) { pixels_[index(x, y)] = color; }
  void fill(Rgb color);
  /// Copies the overlapping top-left part of `other` into this image.
  void copyFrom(const Bitmap& other);

  const std::vector<Rgb>& pixels() const noexcept { return pixels_; }

 private:
  std::size_t index(int32_t x, int32_t y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
  }

  int32_t width_ = 0;
  int32_t height_ = 0;
  std::vector<Rgb> pixels_;
};

}  // namespace tessil::platform
