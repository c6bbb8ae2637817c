// Clipping a segment to a rectangle that starts at the origin.
#pragma once

namespace tessil::platform {

/// Clips the segment (x0, y0)-(x1, y1) to [0, maxX] x [0, maxY] in place; false when none of
/// it lies inside. Exact for any finite input: each step puts an end exactly on a boundary.
bool clipSegmentToBox(double& x0, double& y0, double& x1, double& y1, double maxX, double maxY);

}  // namespace tessil::platform
