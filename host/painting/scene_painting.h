// A laid-out control painted with cairo, on any cairo surface.
#pragma once

#include <cairo.h>

#include "host/painting/text/cairo_fonts.h"
#include "host/painting/control_scene.h"

namespace tessil::host {

/// Paints `scene` on `cr`, whose user space must be the scene's pixels (scale it for
/// larger pictures): the fills, the texts as text, and the plot surface's background with
/// the curve as one anti-aliased path per colour, in the surface's own units (twips) scaled
/// to the picture, clipped to the part of the surface that shows. `column` is a width in the
/// scene's pixels: the curve keeps only the points that shape it in each column that wide
/// (reduceToColumns), a picture's pixel for pixels (1 / scale), a fraction of the stroke for
/// a drawing; 0 keeps every point.
void paintScene(cairo_t* cr, const ControlScene& scene, CairoFonts& fonts, double column = 0);

/// Strokes the plot's curve alone, as paintScene does, clipped to the part of the surface
/// that shows.
void paintCurve(cairo_t* cr, const ScenePlot& plot, double column);

}  // namespace tessil::host
