// The renderers' shared data-to-surface mapping.
#include "plot/renderer_mapping.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/checked_arithmetic.h"

namespace tessil::plot {

namespace {

using namespace platform::fp;

constexpr double kScaleReduction = 0.1;
constexpr double kMaxReductionShare = 0.01;
constexpr double kBaseOffset = 0.1;

}  // namespace

double horizontalScale(double width, double xRange) {
  const double s = divide(width, xRange);
  // fabs keeps the amount taken off positive when the range is negative. A width of 6000 over 20
  // units gives s = 300 and 299.9 back; 100 over 50 gives s = 2, loses 0.02 and returns 1.98.
  return subtract(s, std::min(kScaleReduction, kMaxReductionShare * std::fabs(s)));
}

RendererMapping RendererMapping::fromExtents(double width, double height, double lowX, double highX, double lowY,
                                             double highY, double yHeadroom) {
  RendererMapping m;
  m.height = height;
  m.lowX = lowX;
  m.scaleX = horizontalScale(width, subtract(highX, lowX));
  m.scaleY = divide(height, add(subtract(highY, lowY), yHeadroom));
  // Being below lowY, the base lifts the lowest point 0.1 * scaleY above the bottom edge.
  m.baseY = subtract(lowY, kBaseOffset);
  return m;
}

}  // namespace tessil::plot
