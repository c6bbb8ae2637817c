// Pixel columns of records under the renderer mapping, with its checks and its rounding.
#include "plot/pixel_columns.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/checked_arithmetic.h"
#include "platform/elements/element.h"
#include "platform/runtime/runtime_error.h"
#include "plot/record_values.h"
#include "plot/renderer_mapping.h"

namespace tessil::plot {

PixelColumns::PixelColumns(double surfaceWidth, int32_t pixelWidth, const platform::Variant& firstXField,
                           const platform::Variant& lastXField)
    : pixelWidth_(pixelWidth) {
  try {
    lowX_ = xOfField(firstXField);
    scaleX_ = horizontalScale(surfaceWidth, platform::fp::subtract(xOfField(lastXField), lowX_));
    mapped_ = true;
  } catch (const platform::RuntimeError&) {
    // The draw fails at the same step whatever is kept of the rows between the ends.
  }
}

std::optional<double> PixelColumns::column(const platform::Variant& xField, const platform::Variant& yField) const {
  try {
    const double x = xOfField(xField);
    const double y = platform::toDouble(yField);
    if (!std::isfinite(y)) return std::nullopt;
    if (!mapped_) return 0.0;
    const float X = platform::toSingle(platform::fp::multiply(platform::fp::subtract(x, lowX_), scaleX_));
    const double column = std::floor(X / platform::kTwipsPerPixel);
    return std::clamp(column, -1.0, static_cast<double>(pixelWidth_));
  } catch (const platform::RuntimeError&) {
    return std::nullopt;
  }
}

std::optional<platform::ColumnFormula> PixelColumns::formula() const {
  if (!mapped_) return std::nullopt;
  return platform::ColumnFormula{kThousandths, lowX_, scaleX_, platform::kTwipsPerPixel, pixelWidth_};
}

}  // namespace tessil::plot
