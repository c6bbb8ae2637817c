// A laid-out control painted with cairo, on any cairo surface.
#pragma once

#include <cairo.h>

#include "painting/pdf/cairo_fonts.h"
#include "painting/control_scene.h"

namespace tessil::host {

/// Paints `scene` but its curve on `cr`, whose user space must be the scene's pixels (scale
/// it for larger pictures): the fills, the texts as text, and the plot surface's background,
/// clipped to the part of the surface that shows. The curve goes over them: paintCurve for
/// a drawing, rasterizeCurve for pixels (where rasterizeScene paints the rest).
void paintScene(cairo_t* cr, const ControlScene& scene, CairoFonts& fonts);

/// Strokes the plot's curve as one path per colour, in the surface's own units (twips)
/// scaled to the picture, clipped to the part of the surface that shows. `column` is a
/// width in the scene's pixels: the curve keeps only the points that shape it in each
/// column that wide (ColumnReduction); 0 keeps every point.
void paintCurve(cairo_t* cr, const ScenePlot& plot, double column);

/// Paints what lies over the curve: the legend's fills and texts.
void paintOverlay(cairo_t* cr, const ControlScene& scene, CairoFonts& fonts);

}  // namespace tessil::host
