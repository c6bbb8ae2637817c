// Sampling a polynomial over an interval into a point table.
#pragma once

#include <cstdint>

#include "platform/runtime/bounded_array.h"

namespace tessil::plot {

/// The points of a polynomial: `table` has subscripts (1 to 2, 1 to count), (1, i) the x and
/// (2, i) the y of point i, in the order x was stepped.
struct PolynomialSamples {
  platform::DoubleArray table;
  int16_t count = 0;
};

/// Samples coef(1, 1) + coef(2, 1)·x + ... + coef(mx + 1, 1)·x^mx at x = a, a + h, a + 2h,
/// ... while x <= b, each x the rounded sum of the one before and h. Counts the points in
/// one pass, dimensions the table once, and fills it in a second pass over the same x.
/// Errors: more than 32 767 points, or mx = 32 767 (6); no point, or a coefficient the
/// array does not hold (9); a non-finite a, b, h, power or partial sum (6, or 11 for zero
/// raised to a negative power).
PolynomialSamples samplePolynomial(const platform::DoubleArray& coef, double a, double b, double h, int16_t mx);

}  // namespace tessil::plot
