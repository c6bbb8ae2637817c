// What the window draws over the control's picture while the user explores it: the
// crosshair and the point it finds, the rubber band, and the status line.
#pragma once

#include <optional>
#include <string>

#include "painting/text/pixel_rect.h"
#include "painting/text/text_painter.h"
#include "platform/elements/bitmap.h"

namespace tessil::host {

/// Everything over the picture, in window pixels; an empty overlay draws nothing.
struct ChartOverlay {
  struct Place {
    int32_t x, y;
  };
  /// The cursor the crosshair runs through, and the point found nearest to it.
  std::optional<Place> crosshair;
  std::optional<Place> point;
  /// The point's line ("NAME  x = X  y = Y"), in a box in a corner of the surface.
  std::u16string readout;
  /// The rubber band's corners, in either order.
  std::optional<PixelRect> band;
  /// The last gesture's error, along the surface's bottom edge.
  std::u16string status;

  bool empty() const noexcept { return !crosshair && !point && readout.empty() && !band && status.empty(); }
};

inline constexpr platform::Rgb kCrosshairColor{0x80, 0x80, 0x80};
inline constexpr platform::Rgb kPointColor{0xE0, 0x00, 0x00};
inline constexpr platform::Rgb kBandColor{0x00, 0x00, 0x80};
inline constexpr platform::Rgb kStatusColor{0xC0, 0x00, 0x00};

/// Draws `overlay` over `picture`, every pixel inside `surface` (the part of the window the
/// plot surface shows). Text raises the text painter's errors.
void drawOverlay(platform::Bitmap& picture, const PixelRect& surface, const ChartOverlay& overlay, TextPainter& text);

}  // namespace tessil::host
