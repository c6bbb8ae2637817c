// Cohen-Sutherland clipping in doubles.
#include "platform/elements/segment_clipping.h"

#include <algorithm>

namespace tessil::platform {

// Cohen-Sutherland clipping. Each step puts an end point exactly on a
// boundary and works the other coordinate out from the slope, so even ends at 1e30 keep
// the part of the segment that crosses the surface (a parametric clip loses it to
// rounding). Done in doubles: any finite input is safe.
bool clipSegmentToBox(double& x0, double& y0, double& x1, double& y1, double maxX, double maxY) {
  enum : unsigned { kInside = 0, kLeft = 1, kRight = 2, kTop = 4, kBottom = 8 };
  auto outcode = [&](double x, double y) {
    unsigned code = kInside;
    if (x < 0)
      code |= kLeft;
    else if (x > maxX)
      code |= kRight;
    if (y < 0)
      code |= kTop;
    else if (y > maxY)
      code |= kBottom;
    return code;
  };
  unsigned code0 = outcode(x0, y0), code1 = outcode(x1, y1);
  // Each pass moves one end onto a boundary it was outside of; four passes per end suffice.
  for (int pass = 0; pass < 8; ++pass) {
    if ((code0 | code1) == kInside) break;
    if (code0 & code1) return false;
    const unsigned outside = code0 ? code0 : code1;
    double x = 0, y = 0;
    if (outside & kBottom) {
      x = x0 + (x1 - x0) * ((maxY - y0) / (y1 - y0));
      y = maxY;
    } else if (outside & kTop) {
      x = x0 + (x1 - x0) * ((0 - y0) / (y1 - y0));
      y = 0;
    } else if (outside & kRight) {
      y = y0 + (y1 - y0) * ((maxX - x0) / (x1 - x0));
      x = maxX;
    } else {
      y = y0 + (y1 - y0) * ((0 - x0) / (x1 - x0));
      x = 0;
    }
    if (outside == code0) {
      x0 = x, y0 = y, code0 = outcode(x0, y0);
    } else {
      x1 = x, y1 = y, code1 = outcode(x1, y1);
    }
  }
  if (code0 & code1) return false;
  // Rounding may leave an end a hair outside a boundary: it belongs on the edge.
  x0 = std::clamp(x0, 0.0, maxX);
  y0 = std::clamp(y0, 0.0, maxY);
  x1 = std::clamp(x1, 0.0, maxX);
  y1 = std::clamp(y1, 0.0, maxY);
  return true;
}

}  // namespace tessil::platform
