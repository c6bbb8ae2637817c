// Pixel columns of records under the renderer mapping, with its checks and its rounding.
#include "reduce/pixel_columns.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/runtime/checked_arithmetic.h"
#include "platform/elements/element.h"
#include "platform/runtime/runtime_error.h"
#include "plot/record_values.h"
#include "plot/renderer_mapping.h"

namespace tessil::plot {

PixelColumns::PixelColumns(double surfaceWidth, int32_t pixelWidth, const platform::Variant& firstXField,
                           const platform::Variant& lastXField)
    : pixelWidth_(pixelWidth) {
  map(
      surfaceWidth, [&] { return xOfField(firstXField); }, [&] { return xOfField(lastXField); });
}

PixelColumns::PixelColumns(double surfaceWidth, int32_t pixelWidth, double lowX, double highX)
    : pixelWidth_(pixelWidth) {
  map(
      surfaceWidth, [=] { return lowX; }, [=] { return highX; });
}

void PixelColumns::map(double surfaceWidth, const auto& lowX, const auto& highX) {
  try {
    lowX_ = lowX();
    scaleX_ = horizontalScale(surfaceWidth, platform::fp::subtract(highX(), lowX_));
    mapped_ = true;
  } catch (const platform::RuntimeError&) {
    // The draw fails at the same step whatever is kept of the rows between the ends.
  }
}

std::optional<float> PixelColumns::pointX(double x) const {
  try {
    return platform::toSingle(platform::fp::multiply(platform::fp::subtract(x, lowX_), scaleX_));
  } catch (const platform::RuntimeError&) {
    return std::nullopt;
  }
}

double PixelColumns::columnOfPoint(float X) const {
  return std::clamp(std::floor(X / platform::kTwipsPerPixel), -1.0, static_cast<double>(pixelWidth_));
}

std::optional<double> PixelColumns::columnOfX(double x) const {
  if (!mapped_) return 0.0;
  const std::optional<float> X = pointX(x);
  if (!X) return std::nullopt;
  return columnOfPoint(*X);
}

PixelColumns::Span PixelColumns::spanOf(double column) const {
  // floor(X / 15) >= c exactly when X >= 15c, for a single X and a bound 15c that is a
  // single too: below the bound X is at least a single's step away, and X / 15 then lies
  // further below c than a double's rounding can bring it. So a column's X are those from
  // its left bound up to the next column's; the two edge columns are open on their side.
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  const double low = column <= -1 ? -kInfinity : column * platform::kTwipsPerPixel;
  const double high = column >= pixelWidth_ ? kInfinity : (column + 1) * platform::kTwipsPerPixel;
  const auto single = [](double bound) {
    return std::isinf(bound) || static_cast<double>(static_cast<float>(bound)) == bound;
  };
  if (!single(low) || !single(high)) return {column, 0, 0};
  return {column, low, high};
}

std::optional<double> PixelColumns::columnOfX(double x, Span& recent) const {
  if (!mapped_) return 0.0;
  const std::optional<float> X = pointX(x);
  if (!X) return std::nullopt;
  if (!recent.holds(*X)) recent = spanOf(columnOfPoint(*X));
  return recent.column;
}

std::optional<double> PixelColumns::column(const platform::Variant& xField, const platform::Variant& yField) const {
  double x = 0;
  try {
    x = xOfField(xField);
    if (!std::isfinite(platform::toDouble(yField))) return std::nullopt;
  } catch (const platform::RuntimeError&) {
    return std::nullopt;
  }
  return columnOfX(x);
}

std::optional<ColumnFormula> PixelColumns::formula() const {
  if (!mapped_) return std::nullopt;
  return ColumnFormula{kThousandths, lowX_, scaleX_, platform::kTwipsPerPixel, pixelWidth_};
}

}  // namespace tessil::plot
