// Counting and filling the sample table of a polynomial.
#include "plot/polynomial_sampling.h"

#include "platform/runtime/checked_arithmetic.h"
#include "plot/counted_loop.h"

namespace tessil::plot {

using platform::addInt16;
using platform::DoubleArray;
namespace fp = platform::fp;

namespace {

constexpr int16_t kX = 1;
constexpr int16_t kY = 2;
constexpr int16_t kCoefficientColumn = 1;

// The points from a to b by h. The count is a 16-bit integer, so a 32 768th point overflows.
int16_t countSamples(double a, double b, double h) {
  double x = a;
  int16_t count = 0;
  while (fp::lessOrEqual(x, b)) {
    x = fp::add(x, h);
    count = addInt16(count, 1);
  }
  return count;
}

}  // namespace

PolynomialSamples samplePolynomial(const DoubleArray& coef, double a, double b, double h, int16_t mx) {
  PolynomialSamples samples;
  samples.count = countSamples(a, b, h);
  // A count of 0 gives the dimension 1 to 0, which cannot be made (error 9).
  samples.table = DoubleArray({{kX, kY}, {1, samples.count}});
  DoubleArray& table = samples.table;

  // x is stepped by the same additions as in the count, so every x here is one the count
  // compared with b; it is never a + (i - 1)·h.
  double x = a;
  forEachCount<int16_t>(1, samples.count, [&](int16_t i) {
    table.at({kX, i}) = x;
    double& y = table.at({kY, i});
    y = coef.at({1, kCoefficientColumn});
    // Terms in order of increasing power, each partial sum rounded and stored before the
    // next; the power is the general one, neither Horner's scheme nor repeated products.
    forEachCount<int16_t>(1, mx, [&](int16_t j) {
      const int16_t row = addInt16(j, 1);
      y = fp::add(fp::multiply(fp::power(x, j), coef.at({row, kCoefficientColumn})), y);
    });
    x = fp::add(x, h);
  });
  return samples;
}

}  // namespace tessil::plot
