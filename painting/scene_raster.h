// The scene's fills and texts painted straight into a picture's pixels.
#pragma once

#include "painting/argb_pixels.h"
#include "painting/control_scene.h"
#include "painting/text/chart_fonts.h"

namespace tessil::host {

/// Paints the scene at `scale` into `pixels` (every length S times its scene size), back to
/// front: the fills, the texts (each glyph's coverage laid over in its colour at its pen
/// position rounded to a whole pixel) and the plot surface's background, clipped to the
/// part of it that shows. The curve is not painted here (rasterizeCurve). Every pixel
/// written is opaque; nothing outside the picture changes. Errors as ChartFonts'.
void rasterizeScene(const ArgbPixels& pixels, const ControlScene& scene, ChartFonts& fonts, int scale);

/// Paints what lies over the curve (the legend's fills and texts), as rasterizeScene paints.
void rasterizeOverlay(const ArgbPixels& pixels, const ControlScene& scene, ChartFonts& fonts, int scale);

}  // namespace tessil::host
