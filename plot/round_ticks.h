// Round ticks of a number axis: steps of 1, 2 or 5 x 10^k and labels written for the range.
#pragma once

#include <string>
#include <vector>

namespace tessil::plot {

/// The fewest and the most ticks an axis is given.
inline constexpr int kFewestTicks = 4;
inline constexpr int kMostTicks = 10;

/// Whether the ticks stay within the range, or the range grows to the ticks either side of it.
enum class TickFit { Inside, Cover };

/// The ticks of one axis: their places in data units, ascending, and one label each.
struct AxisTicks {
  std::vector<double> values;
  std::vector<std::u16string> labels;
  /// What every label shares, shown once beside them: the factor of a number axis ("×10⁶"),
  /// the date of a time axis whose labels show only times. Empty when there is none.
  std::u16string sharedText;
  /// The range the axis maps: the range asked for when the ticks fit inside it, the outer
  /// ticks when they cover it.
  double low = 0;
  double high = 0;
};

/// How many ticks an axis `length` long holds with at least `spacing` between them, kept to
/// kFewestTicks..kMostTicks. Both in the same unit (pixels, twips).
int tickCapacity(double length, double spacing);

/// Round ticks for `low`..`high` (either order): the smallest step of 1, 2 or 5 x 10^k that
/// gives kFewestTicks to `capacity` ticks. A range of a single value is widened around it by a
/// tenth of its size (by 1 around 0). Labels are exact decimals with `decimalSeparator` and no
/// trailing separator; where the values reach 10^6 or stay below 10^-3 the labels share the
/// exponent of the largest one, given in sharedText. A bound that is not finite, or a range
/// that overflows, is error 6.
AxisTicks roundTicks(double low, double high, int capacity, TickFit fit, char16_t decimalSeparator);

}  // namespace tessil::plot
