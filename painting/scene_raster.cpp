// Filling rectangles and laying glyph coverage over 32-bit pixels.
#include "painting/scene_raster.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tessil::host {

namespace {

uint32_t opaque(platform::Rgb color) {
  return 0xFF000000u | uint32_t{color.red} << 16 | uint32_t{color.green} << 8 | color.blue;
}

uint32_t* rowOf(const ArgbPixels& pixels, int32_t y) {
  return reinterpret_cast<uint32_t*>(pixels.data + static_cast<std::ptrdiff_t>(y) * pixels.stride);
}

// `rect` (scene pixels) at `scale`.
PixelRect scaled(const PixelRect& rect, int scale) {
  return {rect.left * scale, rect.top * scale, rect.width * scale, rect.height * scale};
}

void fill(const ArgbPixels& pixels, const PixelRect& area, platform::Rgb color) {
  const PixelRect shown = area.intersection({0, 0, pixels.width, pixels.height});
  if (shown.empty()) return;
  const uint32_t value = opaque(color);
  for (int32_t y = shown.top; y < shown.bottom(); ++y) {
    uint32_t* const row = rowOf(pixels, y);
    std::fill(row + shown.left, row + shown.right(), value);
  }
}

// Lays `glyph` over the pixels in `color` with its pen at (penX, baseline).
void layGlyph(const ArgbPixels& pixels, const GlyphImage& glyph, int32_t penX, int32_t baseline, platform::Rgb color) {
  const int32_t left = penX + glyph.left, top = baseline - glyph.top;
  const PixelRect area =
      PixelRect{left, top, glyph.width, glyph.rows}.intersection({0, 0, pixels.width, pixels.height});
  const std::array<uint16_t, 4> channels = wordChannels(color);
  for (int32_t y = area.top; y < area.bottom(); ++y) {
    const uint8_t* const coverage = glyph.coverage.data() + static_cast<std::ptrdiff_t>(y - top) * glyph.width;
    uint32_t* const row = rowOf(pixels, y);
    for (int32_t x = area.left; x < area.right(); ++x) {
      const uint32_t m = coverage[x - left];
      if (m != 0) row[x] = laidOver(row[x], channels, m);
    }
  }
}

// Lays `glyph` turned a quarter anticlockwise, its pen at (penX, penY) running upwards: what
// lies right of the pen in the glyph lies above it, what lies below lies to the right.
void layGlyphUpward(const ArgbPixels& pixels, const GlyphImage& glyph, int32_t penX, int32_t penY,
                    platform::Rgb color) {
  const std::array<uint16_t, 4> channels = wordChannels(color);
  for (int32_t v = 0; v < glyph.rows; ++v) {
    const int32_t x = penX - glyph.top + v;
    if (x < 0 || x >= pixels.width) continue;
    for (int32_t u = 0; u < glyph.width; ++u) {
      const int32_t y = penY - glyph.left - u;
      if (y < 0 || y >= pixels.height) continue;
      const uint32_t m = glyph.coverage[static_cast<std::size_t>(v) * static_cast<std::size_t>(glyph.width) +
                                        static_cast<std::size_t>(u)];
      uint32_t* const row = rowOf(pixels, y);
      if (m != 0) row[x] = laidOver(row[x], channels, m);
    }
  }
}

// A position in scene pixels as the picture's whole pixel: glyphs stand on whole pixels,
// so each is rasterized once for all its places.
int32_t wholePixel(double scenePixels, int scale) {
  return static_cast<int32_t>(std::floor(scenePixels * scale + 0.5));
}

void layText(const ArgbPixels& pixels, const SceneText& text, ChartFonts& fonts, int scale) {
  const double size = text.size * scale;
  for (const PositionedGlyph& glyph : fonts.glyphs(text.shaped, text.size)) {
    const GlyphImage& image = fonts.glyphImage(text.shaped.runs[glyph.run].font, size, glyph.index);
    if (text.upward)
      layGlyphUpward(pixels, image, wholePixel(text.originX + glyph.y, scale),
                     wholePixel(text.baseline - glyph.x, scale), text.color);
    else
      layGlyph(pixels, image, wholePixel(text.originX + glyph.x, scale), wholePixel(text.baseline + glyph.y, scale),
               text.color);
  }
}

}  // namespace

void rasterizeOverlay(const ArgbPixels& pixels, const ControlScene& scene, ChartFonts& fonts, int scale) {
  for (const SceneFill& f : scene.overlayFills) fill(pixels, scaled(f.rect, scale), f.color);
  for (const SceneText& text : scene.overlayTexts) layText(pixels, text, fonts, scale);
}

void rasterizeScene(const ArgbPixels& pixels, const ControlScene& scene, ChartFonts& fonts, int scale) {
  for (const SceneFill& f : scene.fills) fill(pixels, scaled(f.rect, scale), f.color);
  for (const SceneText& text : scene.texts) layText(pixels, text, fonts, scale);

  const ScenePlot& plot = scene.plot;
  if (!plot.clip.empty()) fill(pixels, scaled(plot.place.intersection(plot.clip), scale), plot.background);
}

}  // namespace tessil::host
