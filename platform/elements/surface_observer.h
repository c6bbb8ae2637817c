// What a host is told about a plot surface: every clear, segment and repaint.
#pragma once

#include <cstdint>

namespace tessil::platform {

class PictureBox;

/// A rectangle of pixels of a surface's persistent image.
struct PixelRegion {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  bool empty() const noexcept { return width <= 0 || height <= 0; }
  friend bool operator==(const PixelRegion&, const PixelRegion&) = default;
};

/// Installed by a host on a picture box. `refreshed` carries the region that changed since
/// the previous refresh (empty when nothing did), so a window needs to repaint only that.
class SurfaceObserver {
 public:
  virtual ~SurfaceObserver() = default;
  virtual void cleared(const PictureBox&) {}
  virtual void lineDrawn(const PictureBox&, float x1, float y1, float x2, float y2) {
    (void)x1, (void)y1, (void)x2, (void)y2;
  }
  virtual void refreshed(const PictureBox&, PixelRegion changed) { (void)changed; }
};

}  // namespace tessil::platform
