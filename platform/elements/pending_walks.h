// The one-pixel walks of segments not yet written into an image, kept packed until it is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/elements/bitmap.h"
#include "platform/runtime/color.h"

namespace tessil::platform {

/// A segment's walk on an image: Bresenham's walk between two pixels, both set, in a colour.
struct PixelWalk {
  int32_t x;
  int32_t y;
  int32_t xEnd;
  int32_t yEnd;
  Rgb color;
};

/// Walks taken on in drawing order and written into an image when it is read. A walk that
/// starts where the one before ended, in its colour (a polyline's next), is kept as the
/// step to its far end, one byte; one that only sets again the pixel the one before ended
/// on is not kept at all, as it would change nothing. So a dense curve waits in far less
/// memory than the image it lands on.
class PendingWalks final : public PendingDrawing {
 public:
  bool empty() const noexcept { return count_ == 0; }
  /// Takes on a walk after those pending; `std::bad_alloc` (and nothing taken on) when
  /// there is no room for it. Its ends lie on the image it is drawn into, whose sides are
  /// at most `Bitmap::kMaxSide`.
  void add(const PixelWalk& walk) {
    const int32_t dx = walk.xEnd - walk.x, dy = walk.yEnd - walk.y;
    if (place(walk.x, walk.y, walk.color) == lastEnd_ && count_ < capacity_ && fitsStep(dx) && fitsStep(dy))
        [[likely]] {
      // Written either way and kept only when it goes somewhere: a branch taken on every
      // other walk of a dense curve would cost more than the store.
      steps_[count_] = step(dx, dy);
      count_ += (dx | dy) != 0;
      lastEnd_ = place(walk.xEnd, walk.yEnd, walk.color);
      return;
    }
    addStart(walk);
  }
  /// Makes room for `count` more walks if it can be had; only a hint.
  void reserve(std::size_t count) noexcept;
  /// Forgets every pending walk unwritten.
  void clear() noexcept;
  /// Writes the pending walks in drawing order, then forgets them.
  void drawInto(Rgb* pixels, int32_t width, int32_t height) noexcept override;

 private:
  // The far end of a chained walk, as its distance from the near one: dx in the low four
  // bits, dy in the high four, each signed. An enumeration rather than a byte: a store
  // through a byte may alias any member, which would cost every walk reloads.
  enum class Step : uint8_t {};
  static Step step(int32_t dx, int32_t dy) noexcept { return static_cast<Step>((dx & 0xF) | (dy & 0xF) << 4); }
  static int32_t stepX(Step step) noexcept { return static_cast<int8_t>(static_cast<uint8_t>(step) << 4) >> 4; }
  static int32_t stepY(Step step) noexcept { return static_cast<int8_t>(step) >> 4; }
  // A walk that does not chain on from the one before: it is given whole, and the step
  // kept in its place is not used.
  struct Start {
    std::size_t step;
    uint16_t x, y, xEnd, yEnd;
    Rgb color;
  };
  static_assert(Bitmap::kMaxSide <= 1 << 16, "a walk's ends are kept in 16 bits");

  static bool fitsStep(int32_t distance) noexcept { return static_cast<uint32_t>(distance + 8) < 16; }
  // A pixel and a colour as one value, so a walk is found to chain on in one comparison.
  static uint64_t place(int32_t x, int32_t y, Rgb color) noexcept {
    return uint64_t{static_cast<uint16_t>(x)} | uint64_t{static_cast<uint16_t>(y)} << 16 | uint64_t{color.red} << 32 |
           uint64_t{color.green} << 40 | uint64_t{color.blue} << 48;
  }
  static constexpr uint64_t kNowhere = ~uint64_t{0};  // no pixel's place
  // Takes on a walk that does not chain on, or one that needs more room.
  void addStart(const PixelWalk& walk);

  // `count_` steps in room for `capacity_`, grown by growUnwritten: the room past them is
  // not written until a step is.
  std::unique_ptr<Step[]> steps_;
  std::size_t count_ = 0;
  std::size_t capacity_ = 0;
  std::vector<Start> starts_;
  // Where the last pending walk ended, with its colour; nowhere while none is pending.
  uint64_t lastEnd_ = kNowhere;
};

}  // namespace tessil::platform
