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

// Works out which pixel column a record's x falls in, so that records can be grouped by column.
// Both constructors go through map, which fixes the low end and the scale; columnOfX and formula
// then use those same values. Field conversion is passed to map as a callable so that its errors
// are caught there.
PixelColumns::PixelColumns(double surfaceWidth, int32_t pixelWidth, const platform::Variant& firstXField,
                           const platform::Variant& lastXField)
    : pixelWidth_(pixelWidth) {
  map(surfaceWidth, [&] { return xOfField(firstXField); }, [&] { return xOfField(lastXField); });
}

PixelColumns::PixelColumns(double surfaceWidth, int32_t pixelWidth, double lowX, double highX)
    : pixelWidth_(pixelWidth) {
  map(surfaceWidth, [=] { return lowX; }, [=] { return highX; });
}

void PixelColumns::map(double surfaceWidth, const auto& lowX, const auto& highX) {
  try {
    lowX_ = lowX();
    scaleX_ = horizontalScale(surfaceWidth, platform::fp::subtract(highX(), lowX_));
    // Set last, so a failure in any step above leaves the object unmapped.
    mapped_ = true;
  } catch (const platform::RuntimeError&) {
    // The draw fails at the same step whatever is kept of the rows between the ends.
  }
}

std::optional<double> PixelColumns::columnOfX(double x) const {
  // Without a mapping each x shares column 0.
  if (!mapped_) return 0.0;
  try {
    const float X = platform::toSingle(platform::fp::multiply(platform::fp::subtract(x, lowX_), scaleX_));
    // Points off the surface collapse into one column per side: for 300 pixels, -1 on the left and
    // 300 on the right.
    return std::clamp(std::floor(X / platform::kTwipsPerPixel), -1.0, static_cast<double>(pixelWidth_));
  } catch (const platform::RuntimeError&) {
    return std::nullopt;
  }
}

std::optional<double> PixelColumns::column(const platform::Variant& xField, const platform::Variant& yField) const {
  double x = 0;
  try {
    x = xOfField(xField);
    // A y that is not a finite number leaves the record without a column, even when its x could be
    // placed.
    if (!std::isfinite(platform::toDouble(yField))) return std::nullopt;
  } catch (const platform::RuntimeError&) {
    return std::nullopt;
  }
  return columnOfX(x);
}

std::optional<platform::ColumnFormula> PixelColumns::formula() const {
  if (!mapped_) return std::nullopt;
  return platform::ColumnFormula{kThousandths, lowX_, scaleX_, platform::kTwipsPerPixel, pixelWidth_};
}

}  // namespace tessil::plot
