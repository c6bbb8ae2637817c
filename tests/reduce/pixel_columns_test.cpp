// PixelColumns: the column of an x found through the span of the column before it.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "platform/elements/element.h"
#include "reduce/pixel_columns.h"
#include "plot/renderer_mapping.h"

namespace tessil {
namespace {

// Every x whose X lands on a column's edge, a few steps of x either side of it, and x far
// beyond both edges of the surface, in one order and then in the reverse: the span of the
// column before never gives another column than the division does.
TEST(PixelColumns, TheSpanOfTheColumnBeforeGivesTheColumnTheDivisionGives) {
  struct Mapping {
    double surfaceWidth;
    int32_t pixelWidth;
    double lowX, highX;
  };
  const Mapping mappings[] = {
      {5550, 370, 0, 32.766}, {5550, 370, -1e6, 1e6}, {150, 10, 3, 3.001}, {30000, 2000, 0, 1e9}};
  for (const Mapping& m : mappings) {
    SCOPED_TRACE(m.highX);
    const plot::PixelColumns columns(m.surfaceWidth, m.pixelWidth, m.lowX, m.highX);
    const double scaleX = plot::horizontalScale(m.surfaceWidth, m.highX - m.lowX);
    std::vector<double> xs;
    for (int32_t c = -2; c <= m.pixelWidth + 2; ++c) {
      double x = m.lowX + c * platform::kTwipsPerPixel / scaleX;
      for (int step = 0; step < 4; ++step) x = std::nextafter(x, -INFINITY);
      for (int step = 0; step < 8; ++step, x = std::nextafter(x, INFINITY)) xs.push_back(x);
      // Single precision's own steps around the edge, too.
      const float edge = static_cast<float>(c * platform::kTwipsPerPixel);
      for (const float X : {std::nextafter(edge, -INFINITY), edge, std::nextafter(edge, INFINITY)})
        xs.push_back(m.lowX + X / scaleX);
    }
    xs.push_back(m.lowX - 1e30);
    xs.push_back(m.highX + 1e30);
    xs.push_back(m.lowX - 0.0);
    for (const bool reversed : {false, true}) {
      plot::PixelColumns::Span recent;
      for (std::size_t i = 0; i < xs.size(); ++i) {
        const double x = reversed ? xs[xs.size() - 1 - i] : xs[i];
        const std::optional<double> divided = columns.columnOfX(x);
        const std::optional<double> spanned = columns.columnOfX(x, recent);
        ASSERT_EQ(divided, spanned) << x;
      }
    }
  }
}

}  // namespace
}  // namespace tessil
