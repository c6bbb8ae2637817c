// Round ticks of a number axis.
#include "plot/round_ticks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

#include "platform/runtime/checked_arithmetic.h"
#include "plot/tick_text.h"

namespace tessil::plot {

namespace {

using platform::fp::checked;
using platform::fp::subtract;

// A quotient within this of a whole number counts as whole, so 0.3 / 0.1 lands on 3.
constexpr double kWholeTolerance = 1e-9;
// A range narrower than this share of its bounds is a single value: its steps would fall
// below the resolution of a double.
constexpr double kNarrowestRange = 1e-12;
// Labels keep their plain form from 10^kLowestPlain up to, not including, 10^kHighestPlain.
constexpr int kLowestPlain = -3;
constexpr int kHighestPlain = 6;

// A step m x 10^e with m one of 1, 2, 5.
struct Step {
  int64_t multiple;
  int exponent;
  double value() const { return static_cast<double>(multiple) * powerOfTen(exponent); }
  // x / step, dividing by the exact power where 10^e is not exact.
  double quotient(double x) const {
    if (exponent < 0) return x * powerOfTen(-exponent) / static_cast<double>(multiple);
    return x / value();
  }
};

struct Span {
  int64_t first;
  int64_t last;
  int64_t count() const { return last - first + 1; }
};

Span spanOf(Step step, double low, double high, TickFit fit) {
  const double qLow = step.quotient(low);
  const double qHigh = step.quotient(high);
  if (fit == TickFit::Cover)
    return {static_cast<int64_t>(std::floor(qLow + kWholeTolerance)),
            static_cast<int64_t>(std::ceil(qHigh - kWholeTolerance))};
  return {static_cast<int64_t>(std::ceil(qLow - kWholeTolerance)),
          static_cast<int64_t>(std::floor(qHigh + kWholeTolerance))};
}

int digitCount(uint64_t value) {
  int digits = 1;
  while (value >= 10) {
    value /= 10;
    ++digits;
  }
  return digits;
}

uint64_t magnitude(int64_t value) {
  return value < 0 ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

}  // namespace

int tickCapacity(double length, double spacing) {
  if (!(length > 0) || !(spacing > 0)) return kFewestTicks;
  const double fits = std::floor(length / spacing) + 1;
  return static_cast<int>(std::clamp(fits, double{kFewestTicks}, double{kMostTicks}));
}

AxisTicks roundTicks(double low, double high, int capacity, TickFit fit, char16_t decimalSeparator) {
  checked(low);
  checked(high);
  if (low > high) std::swap(low, high);
  if (subtract(high, low) <= kNarrowestRange * std::max(std::abs(low), std::abs(high))) {
    const double middle = low / 2 + high / 2;
    const double widening = middle == 0 ? 1 : std::abs(middle) / 10;
    low = subtract(middle, widening);
    high = platform::fp::add(middle, widening);
  }
  capacity = std::clamp(capacity, kFewestTicks, kMostTicks);
  const double range = subtract(high, low);

  // Steps from the finest that could matter upwards. The first whose count is within the
  // capacity gives the densest labelling the axis holds; where that one falls below the
  // fewest ticks (a short axis), the last step that still reaches them is taken instead.
  // Steps grow by at most 2.5 and the range holds ten of the step before, so some step
  // always gives kFewestTicks..kMostTicks.
  static constexpr std::array<int64_t, 3> kMultiples = {1, 2, 5};
  const int start = static_cast<int>(std::floor(std::log10(range / kMostTicks))) - 1;
  Step chosen{1, start};
  Span span{};
  bool found = false;
  for (int exponent = start; exponent <= start + 4 && !found; ++exponent) {
    for (const int64_t multiple : kMultiples) {
      const Step step{multiple, exponent};
      const Span candidate = spanOf(step, low, high, fit);
      if (candidate.count() < kFewestTicks) {
        found = true;
        break;
      }
      if (candidate.count() > kMostTicks) continue;
      chosen = step;
      span = candidate;
      if (candidate.count() <= capacity) {
        found = true;
        break;
      }
    }
  }

  AxisTicks ticks;
  int64_t largest = 0;
  for (int64_t n = span.first; n <= span.last; ++n) {
    const int64_t mantissa = n * chosen.multiple;
    ticks.values.push_back(chosen.exponent < 0 ? static_cast<double>(mantissa) / powerOfTen(-chosen.exponent)
                                               : static_cast<double>(mantissa) * powerOfTen(chosen.exponent));
    largest = std::max<int64_t>(largest, static_cast<int64_t>(magnitude(mantissa)));
  }
  // The power of ten of the largest label, read from its digits so no logarithm rounds it.
  int shared = 0;
  if (largest != 0) {
    const int leading = digitCount(static_cast<uint64_t>(largest)) - 1 + chosen.exponent;
    if (leading < kLowestPlain || leading >= kHighestPlain) shared = leading;
  }
  for (int64_t n = span.first; n <= span.last; ++n)
    ticks.labels.push_back(decimalText(n * chosen.multiple, chosen.exponent - shared, decimalSeparator));
  if (shared != 0) ticks.sharedText = sharedExponentText(shared);
  if (fit == TickFit::Cover) {
    ticks.low = ticks.values.front();
    ticks.high = ticks.values.back();
  } else {
    ticks.low = low;
    ticks.high = high;
  }
  return ticks;
}

}  // namespace tessil::plot
