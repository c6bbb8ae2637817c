// The mapping from data units to surface units that all three renderers share.
#pragma once

#include "platform/runtime/checked_arithmetic.h"

namespace tessil::plot {

/// The headroom every plot leaves above its highest y, in data units whatever the range: it
/// keeps the vertical scale finite when every y is equal, and the drawing members add it to maxY.
inline constexpr double kYHeadroom = 10;

/// Places data points on a surface of interior size W x H: X = (x - lowX) * scaleX,
/// Y = H - (y - baseY) * scaleY, with scaleY = H / (y range) and baseY = lowY - 0.1.
///
/// scaleX = s - min(0.1, 0.01 * |s|) with s = W / (x range). For |s| >= 10 this is s - 0.1;
/// for narrower scales the reduction shrinks with s, so the far end of the curve never
/// lands more than 1 % of the width inside or beyond the right edge, however wide the range.
struct RendererMapping {
  double height = 0;
  double lowX = 0;
  double scaleX = 0;
  double scaleY = 0;
  double baseY = 0;

  /// Works out scaleX, then scaleY, then baseY, testing each: a zero x or y range divides by
  /// zero (error 11), a non-finite value or an overflow is error 6. The y range is
  /// (highY - lowY) + yHeadroom.
  static RendererMapping fromExtents(double width, double height, double lowX, double highX, double lowY, double highY,
                                     double yHeadroom = 0);

  /// X of a data x, tested for overflow.
  double mapX(double x) const { return platform::fp::multiply(platform::fp::subtract(x, lowX), scaleX); }
  /// Y of a data y, tested for overflow.
  double mapY(double y) const {
    return platform::fp::subtract(height, platform::fp::multiply(platform::fp::subtract(y, baseY), scaleY));
  }
};

/// The horizontal scale for a surface width and an x range (see RendererMapping).
double horizontalScale(double width, double xRange);

}  // namespace tessil::plot
