// Lines, boxes and one line of text each, clipped to the surface.
#include "host/window/chart_overlay.h"

#include <algorithm>

namespace tessil::host {

namespace {

// Paints the overlay straight into the bitmap from back to front: crosshair, point marker, rubber
// band, readout box, status box, so a later part covers an earlier one where they meet. Lines,
// frames and box grounds all end in fill, which clips to the surface and the bitmap, so callers
// may pass rectangles that reach outside. The text painter both measures a line for its box and
// draws it, so both steps must use the same font.
constexpr platform::Rgb kBoxColor{0xFF, 0xFF, 0xF0};
constexpr platform::Rgb kBoxBorder{0x60, 0x60, 0x60};
constexpr platform::Rgb kTextColor{0x00, 0x00, 0x00};
constexpr int32_t kPadding = 3;
constexpr int32_t kMarkerReach = 3;

void fill(platform::Bitmap& picture, const PixelRect& area, const PixelRect& clip, platform::Rgb color) {
  const PixelRect inside = area.intersection(clip).intersection({0, 0, picture.width(), picture.height()});
  for (int32_t y = inside.top; y < inside.bottom(); ++y)
    for (int32_t x = inside.left; x < inside.right(); ++x) picture.setPixel(x, y, color);
}

void outline(platform::Bitmap& picture, const PixelRect& r, const PixelRect& clip, platform::Rgb color) {
  // The far edges sit at bottom() - 1 and right() - 1, since both ends are exclusive: top 10 and
  // height 5 put the last row at 14.
  fill(picture, {r.left, r.top, r.width, 1}, clip, color);
  fill(picture, {r.left, r.bottom() - 1, r.width, 1}, clip, color);
  fill(picture, {r.left, r.top, 1, r.height}, clip, color);
  fill(picture, {r.right() - 1, r.top, 1, r.height}, clip, color);
}

platform::Font overlayFont() {
  platform::Font font;
  font.weight = 400;
  return font;
}

// One line in a box at `top` (or ending at `bottom`), along the surface's left edge.
PixelRect textBox(const std::u16string& line, const PixelRect& surface, int32_t top, TextPainter& text,
                  const platform::Font& font) {
  return {surface.left + kPadding, top, text.textWidth(line, font) + 2 * kPadding,
          text.lineHeight(font) + 2 * kPadding};
}

void drawBox(platform::Bitmap& picture, const PixelRect& box, const PixelRect& surface, const std::u16string& line,
             platform::Rgb color, TextPainter& text, const platform::Font& font) {
  fill(picture, box, surface, kBoxColor);
  outline(picture, box, surface, kBoxBorder);
  const PixelRect inner{box.left + kPadding, box.top + kPadding, box.width - 2 * kPadding, box.height - 2 * kPadding};
  text.drawText(picture, inner, inner.intersection(surface), line, font, color, platform::Alignment::Left);
}

}  // namespace

void drawOverlay(platform::Bitmap& picture, const PixelRect& surface, const ChartOverlay& overlay, TextPainter& text) {
  if (overlay.crosshair) {
    fill(picture, {surface.left, overlay.crosshair->y, surface.width, 1}, surface, kCrosshairColor);
    fill(picture, {overlay.crosshair->x, surface.top, 1, surface.height}, surface, kCrosshairColor);
  }
  if (overlay.point) {
    const PixelRect marker{overlay.point->x - kMarkerReach, overlay.point->y - kMarkerReach, 2 * kMarkerReach + 1,
                           2 * kMarkerReach + 1};
    outline(picture, marker, surface, kPointColor);
  }
  if (overlay.band) {
    const PixelRect& b = *overlay.band;
    // A band dragged to the left has a negative width, so the smaller edge becomes the left one:
    // left 50 and width -20 give 30 to 50, which is 21 pixels with both corners included.
    const PixelRect r{std::min(b.left, b.right()), std::min(b.top, b.bottom()), std::abs(b.width) + 1,
                      std::abs(b.height) + 1};
    outline(picture, r, surface, kBandColor);
  }
  // Without text the painter is never called, so a caller can still draw the lines after a text
  // error by clearing both strings.
  if (overlay.readout.empty() && overlay.status.empty()) return;
  const platform::Font font = overlayFont();
  if (!overlay.readout.empty()) {
    PixelRect box = textBox(overlay.readout, surface, surface.top + kPadding, text, font);
    // A box over the cursor goes to the bottom edge, out of its way.
    if (overlay.crosshair && box.contains(overlay.crosshair->x, overlay.crosshair->y))
      box.top = surface.bottom() - kPadding - box.height;
    drawBox(picture, box, surface, overlay.readout, kTextColor, text, font);
  }
  if (!overlay.status.empty()) {
    PixelRect box = textBox(overlay.status, surface, 0, text, font);
    // The box's height is known only once the text is measured, so the 0 passed above is replaced
    // here.
    box.top = surface.bottom() - kPadding - box.height;
    drawBox(picture, box, surface, overlay.status, kStatusColor, text, font);
  }
}

}  // namespace tessil::host
