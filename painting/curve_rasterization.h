// The plot's curve stroked straight into a picture's pixels with an anti-aliased rasterizer.
#pragma once

#include <cstdint>

#include "painting/argb_pixels.h"
#include "painting/control_scene.h"

namespace tessil::host {

/// Strokes the plot's curve into `pixels`, a picture at `scale` (its pixels are the
/// scene's times `scale`): each polyline of one colour as one anti-aliased shape a scene
/// pixel wide, with round joins and caps, where the polylines overlap covered once,
/// clipped to the part of the surface that shows. Each polyline first keeps only the
/// points that shape it in columns `column` scene pixels wide (ColumnReduction); 0 keeps
/// every point. The pixels where the surface shows must be opaque, as rasterizeScene
/// leaves them: their alpha bytes hold the stroke's coverage while it is laid, and are
/// opaque again after.
void rasterizeCurve(const ArgbPixels& pixels, const ScenePlot& plot, int scale, double column);

}  // namespace tessil::host
