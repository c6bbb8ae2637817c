// Ticks of a logarithmic axis.
#include "plot/log_ticks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/runtime/checked_arithmetic.h"
#include "platform/runtime/runtime_error.h"
#include "plot/tick_text.h"

namespace tessil::plot {

namespace {

using platform::ErrorNumber;

// Turns a positive range into tick positions and labels for a base 10 axis. logTicks takes the end
// decades from floorExponent and ceilExponent, picks a stride that fits the capacity, then fills
// in the minor ticks. An Inside range with fewer than two powers goes to withinDecades instead,
// which takes no capacity. Both paths settle on plain or power labels once for the whole axis.
constexpr int kLowestPlain = -3;
// Exclusive, unlike the low end: an axis labelled up to 10^6 shows powers throughout.
constexpr int kHighestPlain = 6;

// The exponent of the largest power of ten at or below `value`, exact where log10 rounds
// across a power.
int floorExponent(double value) {
  int exponent = static_cast<int>(std::floor(std::log10(value)));
  if (powerOfTen(exponent) > value) --exponent;
  // Should log10 of 1000 come out just under 3, floor gives 2 and this lifts it back to 3.
  if (powerOfTen(exponent + 1) <= value) ++exponent;
  return exponent;
}

int ceilExponent(double value) {
  const int below = floorExponent(value);
  return powerOfTen(below) == value ? below : below + 1;
}

bool plain(int exponent) { return exponent >= kLowestPlain && exponent < kHighestPlain; }

// One form for a whole axis, so 10⁵ never stands beside 1000.
std::u16string multipleText(int multiple, int exponent, bool plainForm, char16_t decimalSeparator) {
  if (plainForm) return decimalText(multiple, exponent, decimalSeparator);
  if (multiple == 1) return powerOfTenText(exponent);
  return decimalText(multiple, 0, decimalSeparator) + u"×" + powerOfTenText(exponent);
}

std::string shown(double value) {
  std::string text = std::to_string(value);
  // to_string writes six decimals, so -2.5 arrives as -2.500000. Text without a point is left
  // alone, or 100 would lose its zeros.
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return text;
}

// Multiples of 1, 2 and 5 labelled, the others minor, for a range short of two powers.
LogTicks withinDecades(double low, double high, char16_t decimalSeparator) {
  // From 20 to 70 this labels 20 and 50 and leaves 30, 40, 60 and 70 minor.
  LogTicks ticks;
  const bool plainForm = plain(floorExponent(low)) && plain(floorExponent(high));
  for (int exponent = floorExponent(low); exponent <= floorExponent(high); ++exponent) {
    for (int multiple = 1; multiple <= 9; ++multiple) {
      const double value = multiple * powerOfTen(exponent);
      // 3 * 0.1 comes out just above 0.3, so without the tolerance a tick on the high end could be
      // lost.
      if (value < low * (1 - 1e-12) || value > high * (1 + 1e-12)) continue;
      if (multiple == 1 || multiple == 2 || multiple == 5) {
        ticks.major.values.push_back(value);
        ticks.major.labels.push_back(multipleText(multiple, exponent, plainForm, decimalSeparator));
      } else {
        ticks.minor.push_back(value);
      }
    }
  }
  ticks.major.low = low;
  ticks.major.high = high;
  return ticks;
}

}  // namespace

LogTicks logTicks(double low, double high, int capacity, TickFit fit, char16_t decimalSeparator) {
  // Comparisons with NaN are false, so neither test below would stop one.
  platform::fp::checked(low);
  platform::fp::checked(high);
  if (low > high) std::swap(low, high);
  if (low <= 0)
    platform::raiseErrorAbout(ErrorNumber::InvalidProcedureCall,
                              "a logarithmic axis takes values above 0, not " + shown(low));
  capacity = std::clamp(capacity, kFewestTicks, kMostTicks);

  int first = fit == TickFit::Cover ? floorExponent(low) : ceilExponent(low);
  // 20 to 700 covers exponents 1 to 3; kept inside, only 2 remains and withinDecades takes over.
  int last = fit == TickFit::Cover ? ceilExponent(high) : floorExponent(high);
  if (fit == TickFit::Inside && last - first < 1) return withinDecades(low, high, decimalSeparator);
  // Only a Cover range of one exact power gets here: 100 to 100 becomes 10 to 1000, which gives
  // the axis a width.
  if (first == last) {
    --first;
    ++last;
  }
  // Every stride-th decade labelled, the stride of 1, 2 or 5 x 10^k that fits the capacity.
  int stride = 1;
  for (int scale = 1;; scale *= 10) {
    const int options[] = {scale, 2 * scale, 5 * scale};
    // Exponents 0 to 12 with a capacity of 5 give 13, 7, then 3 labels, so the stride is 5.
    const auto fits =
        std::find_if(std::begin(options), std::end(options), [&](int s) { return (last - first) / s + 1 <= capacity; });
    if (fits != std::end(options)) {
      stride = *fits;
      break;
    }
  }
  if (stride > 1) {
    // Labelled decades at multiples of the stride, so the labels read 10⁰, 10⁵, 10¹⁰...
    first = static_cast<int>(std::floor(static_cast<double>(first) / stride)) * stride;
    last = static_cast<int>(std::ceil(static_cast<double>(last) / stride)) * stride;
    // Inside rounds inward instead: 10^1 to 10^12 at stride 5 labels 10^5 and 10^10.
    if (fit == TickFit::Inside) {
      first = static_cast<int>(std::ceil(static_cast<double>(ceilExponent(low)) / stride)) * stride;
      last = static_cast<int>(std::floor(static_cast<double>(floorExponent(high)) / stride)) * stride;
    }
  }

  LogTicks ticks;
  const bool plainForm = plain(first) && plain(last);
  for (int exponent = first; exponent <= last; exponent += stride) {
    ticks.major.values.push_back(powerOfTen(exponent));
    ticks.major.labels.push_back(multipleText(1, exponent, plainForm, decimalSeparator));
  }
  ticks.major.low = fit == TickFit::Cover ? ticks.major.values.front() : low;
  ticks.major.high = fit == TickFit::Cover ? ticks.major.values.back() : high;
  const double axisLow = ticks.major.low * (1 - 1e-12);
  const double axisHigh = ticks.major.high * (1 + 1e-12);
  // Starts at the axis end, not at first: an Inside axis from 20 to 5000 has minor ticks 20 to 90
  // before its label at 100.
  for (int exponent = floorExponent(ticks.major.low); exponent <= floorExponent(ticks.major.high); ++exponent) {
    if (stride > 1) {
      if ((exponent - first) % stride == 0) continue;
      const double value = powerOfTen(exponent);
      if (value >= axisLow && value <= axisHigh) ticks.minor.push_back(value);
      continue;
    }
    for (int multiple = 2; multiple <= 9; ++multiple) {
      const double value = multiple * powerOfTen(exponent);
      if (value >= axisLow && value <= axisHigh) ticks.minor.push_back(value);
    }
  }
  return ticks;
}

}  // namespace tessil::plot
