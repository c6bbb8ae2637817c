// A laid-out control as an SVG document.
#pragma once

#include <string>

#include "painting/control_scene.h"

namespace tessil::host {

/// The scene as SVG, `scale` times its size in pixels: the fills as rectangles, the texts as
/// text elements in the resolved font's family (so they stay selectable and searchable),
/// and the curve as one path per colour in the surface's own units (twips) scaled to the
/// picture, clipped to the part of the surface that shows. Error 7 for want of memory.
std::string sceneSvg(const ControlScene& scene, int scale);

}  // namespace tessil::host
