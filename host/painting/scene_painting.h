// A laid-out control painted with cairo, on any cairo surface.
#pragma once

#include <cairo.h>

#include "host/painting/cairo_fonts.h"
#include "host/painting/control_scene.h"

namespace tessil::host {

/// Paints `scene` on `cr`, whose user space must be the scene's pixels (scale it for
/// larger pictures): the fills, the texts as text, and the plot surface's background with
/// the curve as one anti-aliased path per colour, in the surface's own units (twips) scaled
/// to the picture, clipped to the part of the surface that shows. For pixels, `pixel` is the
/// width of the picture's pixel in the scene's pixels (1 / scale): the curve keeps only the
/// points that shape it in each pixel column (reduceToColumns). 0 keeps every point, as a
/// drawing format should.
void paintScene(cairo_t* cr, const ControlScene& scene, CairoFonts& fonts, double pixel = 0);

}  // namespace tessil::host
