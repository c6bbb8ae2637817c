// A pixel image held in memory: the persistent image of a picture box, a painted control.
#pragma once

#include <cassert>
#include <cstdint>
#include <vector>

#include "platform/runtime/color.h"

namespace tessil::platform {

/// Drawing that the owner of an image has taken on but not yet written into its pixels.
class PendingDrawing {
 public:
  /// Writes the drawing into the image's pixels (`width` to a row, the image's colours
  /// already in place). Cannot fail: the pixels are there.
  virtual void drawInto(Rgb* pixels, int32_t width, int32_t height) noexcept = 0;

 protected:
  ~PendingDrawing() = default;
};

/// A width x height image of RGB pixels, rows from the top.
///
/// An image made blank (`blank`, `clear`) has its memory but holds its one colour as that
/// colour alone until something needs the pixels: a surface that is sized and cleared
/// several times before it is drawn on writes its pixels once, when it is drawn on. Its
/// owner may likewise leave drawing pending (`defer`): it is written when the pixels are
/// first read, copied or changed, so an image that is drawn on but never read costs no
/// pixel writes.
class Bitmap {
 public:
  /// The largest side and pixel count the runtime allocates (a 32768-pixel side, 32 Mi pixels,
  /// beyond any screen); beyond them a size is error 7.
  static constexpr int32_t kMaxSide = 1 << 15;
  static constexpr int64_t kMaxPixels = int64_t{1} << 25;

  Bitmap() = default;
  /// An image of the given size filled with `fill`; error 7 for a size beyond the limits.
  Bitmap(int32_t width, int32_t height, Rgb fill);
  /// The same image, its memory taken now (so the same errors, at the same moment) and its
  /// pixels written when they are first needed.
  static Bitmap blank(int32_t width, int32_t height, Rgb fill);

  Bitmap(const Bitmap& other);
  Bitmap& operator=(const Bitmap& other);
  /// A move takes the pending drawing along; the image moved from is left with none.
  Bitmap(Bitmap&& other) noexcept;
  Bitmap& operator=(Bitmap&& other) noexcept;

  int32_t width() const noexcept { return width_; }
  int32_t height() const noexcept { return height_; }

  Rgb pixel(int32_t x, int32_t y) const {
    settle();
    return painted_ ? pixels_[index(x, y)] : blankColor_;
  }
  /// Sets one pixel; a blank image is painted first (see `paint`) by its owner.
  void setPixel(int32_t x, int32_t y, Rgb color) {
    assert(painted_ && pending_ == nullptr);
    pixels_[index(x, y)] = color;
  }
  void fill(Rgb color);
  /// Every pixel becomes `color`: at once in an image already painted, else when the pixels
  /// are first needed. Drawing still pending is written first; an owner whose drawing the
  /// clear makes moot withdraws it beforehand (`defer(nullptr)`).
  void clear(Rgb color) noexcept;
  /// Leaves `drawing` pending on this image, in place of any drawing pending before (which
  /// its owner then writes as part of `drawing`, or never); nullptr withdraws it. The owner
  /// keeps `drawing` alive as long as it is pending.
  void defer(PendingDrawing* drawing) noexcept { pending_ = drawing; }
  /// Writes a blank image's colour and then any pending drawing into its pixels, so they
  /// can be set one by one; nothing for an image already painted. Cannot fail: the memory is
  /// already there.
  void paint() const noexcept {
    if (!painted_) paintBlank();
    settle();
  }
  /// The pixels to write in place, rows from the top, `width()` to a row; painted first.
  Rgb* paintedPixels() noexcept {
    paint();
    return pixels_.data();
  }
  /// Copies the overlapping top-left part of `other` into this image.
  void copyFrom(const Bitmap& other);

  const std::vector<Rgb>& pixels() const noexcept {
    paint();
    return pixels_;
  }

 private:
  std::size_t index(int32_t x, int32_t y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
  }
  std::size_t count() const noexcept { return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_); }
  void paintBlank() const noexcept;
  // Writes the pending drawing, if any, into the painted pixels.
  void settle() const noexcept {
    if (pending_ != nullptr) [[unlikely]]
      drawPending();
  }
  void drawPending() const noexcept;
  // Writes `color` into every pixel of a painted image.
  void fillRows(Rgb color) const noexcept;
  // Checks a size and takes memory for its pixels (error 7 when there is none).
  void allocate(int32_t width, int32_t height);

  int32_t width_ = 0;
  int32_t height_ = 0;
  // A blank image's pixels are not written yet: `pixels_` is empty with room for them all,
  // and every pixel is `blankColor_`. Painting is filling the room, which cannot fail.
  mutable std::vector<Rgb> pixels_;
  mutable bool painted_ = true;
  Rgb blankColor_{0, 0, 0};
  // Drawing the owner has yet to write; written (and forgotten) before the pixels are read.
  mutable PendingDrawing* pending_ = nullptr;
};

}  // namespace tessil::platform
