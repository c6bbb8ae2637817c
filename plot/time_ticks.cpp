// Ticks of a time axis.
#include "plot/time_ticks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime/exact_number_text.h"
#include "platform/runtime/checked_arithmetic.h"
#include "platform/runtime/runtime_error.h"
#include "platform/runtime/utf16.h"

namespace tessil::plot {

namespace {

using platform::ErrorNumber;

enum class Unit { Millisecond, Second, Minute, Hour, Day, Month, Year };

struct TimeStep {
  Unit unit;
  int64_t count;
  // The step's length in seconds, a month and a year at their average, for estimates only.
  double seconds() const {
    switch (unit) {
      case Unit::Millisecond:
        return static_cast<double>(count) / 1000;
      case Unit::Second:
        return static_cast<double>(count);
      case Unit::Minute:
        return static_cast<double>(count) * 60;
      case Unit::Hour:
        return static_cast<double>(count) * 3600;
      case Unit::Day:
        return static_cast<double>(count) * 86400;
      case Unit::Month:
        return static_cast<double>(count) * 2629746;
      case Unit::Year:
        return static_cast<double>(count) * 31556952;
    }
    return 0;
  }
};

constexpr std::array kSteps = {
    TimeStep{Unit::Millisecond, 1},   TimeStep{Unit::Millisecond, 2},   TimeStep{Unit::Millisecond, 5},
    TimeStep{Unit::Millisecond, 10},  TimeStep{Unit::Millisecond, 20},  TimeStep{Unit::Millisecond, 50},
    TimeStep{Unit::Millisecond, 100}, TimeStep{Unit::Millisecond, 200}, TimeStep{Unit::Millisecond, 500},
    TimeStep{Unit::Second, 1},        TimeStep{Unit::Second, 2},        TimeStep{Unit::Second, 5},
    TimeStep{Unit::Second, 10},       TimeStep{Unit::Second, 15},       TimeStep{Unit::Second, 30},
    TimeStep{Unit::Minute, 1},        TimeStep{Unit::Minute, 2},        TimeStep{Unit::Minute, 5},
    TimeStep{Unit::Minute, 10},       TimeStep{Unit::Minute, 15},       TimeStep{Unit::Minute, 30},
    TimeStep{Unit::Hour, 1},          TimeStep{Unit::Hour, 2},          TimeStep{Unit::Hour, 3},
    TimeStep{Unit::Hour, 6},          TimeStep{Unit::Hour, 12},         TimeStep{Unit::Day, 1},
    TimeStep{Unit::Day, 2},           TimeStep{Unit::Day, 4},           TimeStep{Unit::Day, 7},
    TimeStep{Unit::Day, 14},          TimeStep{Unit::Month, 1},         TimeStep{Unit::Month, 2},
    TimeStep{Unit::Month, 3},         TimeStep{Unit::Month, 6},         TimeStep{Unit::Year, 1},
    TimeStep{Unit::Year, 2},          TimeStep{Unit::Year, 5},          TimeStep{Unit::Year, 10},
    TimeStep{Unit::Year, 20},         TimeStep{Unit::Year, 50},         TimeStep{Unit::Year, 100},
    TimeStep{Unit::Year, 200},        TimeStep{Unit::Year, 500},        TimeStep{Unit::Year, 1000},
    TimeStep{Unit::Year, 2000},
};

constexpr int64_t kSecondsPerDay = 86400;

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's civil algorithms).
int64_t daysFromCivil(int64_t year, int64_t month, int64_t day) {
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

struct Civil {
  int64_t year, month, day;
};

Civil civilFromDays(int64_t days) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t dayOfEra = days - era * 146097;
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t mp = (5 * dayOfYear + 2) / 153;
  const int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  return {yearOfEra + era * 400 + (month <= 2), month, day};
}

int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Instants in milliseconds, so sub-second ticks stay exact integers.
using Millis = int64_t;

// The zone's clocks at a UTC instant, and the UTC instant of a reading of them: the offset
// is looked up at the instant the reading would be with the offset of the reading itself,
// which settles every reading but those in an hour the clocks skip or repeat.
Millis toCivil(Millis utc, const platform::TimeZone& zone) { return utc + zone.offsetAt(floorDiv(utc, 1000)) * 1000; }

Millis toUtc(Millis civil, const platform::TimeZone& zone) {
  const int64_t guess = floorDiv(civil, 1000);
  const int64_t first = zone.offsetAt(guess);
  return civil - zone.offsetAt(guess - first) * 1000;
}

// The round readings of the clocks from `civilLow` to `civilHigh` at `step`.
std::vector<Millis> roundReadings(Millis civilLow, Millis civilHigh, TimeStep step) {
  std::vector<Millis> readings;
  const int64_t msPerDay = kSecondsPerDay * 1000;
  switch (step.unit) {
    case Unit::Millisecond:
    case Unit::Second:
    case Unit::Minute:
    case Unit::Hour: {
      const int64_t unitMs = step.unit == Unit::Millisecond ? 1
                             : step.unit == Unit::Second    ? 1000
                             : step.unit == Unit::Minute    ? 60000
                                                            : 3600000;
      const int64_t stride = unitMs * step.count;
      // Multiples of the stride from midnight, which are multiples from the epoch too since
      // every stride divides a day.
      for (Millis t = -floorDiv(-civilLow, stride) * stride; t <= civilHigh; t += stride) readings.push_back(t);
      break;
    }
    case Unit::Day: {
      for (int64_t days = -floorDiv(-civilLow, msPerDay); days * msPerDay <= civilHigh; ++days) {
        if ((civilFromDays(days).day - 1) % step.count == 0) readings.push_back(days * msPerDay);
      }
      break;
    }
    case Unit::Month:
    case Unit::Year: {
      const Civil start = civilFromDays(floorDiv(civilLow, msPerDay));
      int64_t year = start.year;
      int64_t month = step.unit == Unit::Year ? 1 : start.month;
      for (;;) {
        const Millis t = daysFromCivil(year, month, 1) * msPerDay;
        if (t > civilHigh) break;
        const bool round = step.unit == Unit::Year ? year % step.count == 0 : (month - 1) % step.count == 0;
        if (t >= civilLow && round) readings.push_back(t);
        if (step.unit == Unit::Year) {
          ++year;
        } else if (++month > 12) {
          month = 1;
          ++year;
        }
      }
      break;
    }
  }
  return readings;
}

std::u16string digits(int64_t value, int width) {
  char text[24];
  std::snprintf(text, sizeof text, "%0*lld", width, static_cast<long long>(value));
  return platform::fromUtf8(text);
}

std::u16string dateText(Millis civil) {
  const Civil date = civilFromDays(floorDiv(civil, kSecondsPerDay * 1000));
  return digits(date.year, 4) + u"-" + digits(date.month, 2) + u"-" + digits(date.day, 2);
}

std::u16string labelOf(Millis civil, TimeStep step, char16_t decimalSeparator) {
  const Civil date = civilFromDays(floorDiv(civil, kSecondsPerDay * 1000));
  const int64_t ofDay = civil - floorDiv(civil, kSecondsPerDay * 1000) * kSecondsPerDay * 1000;
  const int64_t hour = ofDay / 3600000;
  const int64_t minute = ofDay / 60000 % 60;
  const int64_t second = ofDay / 1000 % 60;
  const std::u16string clock = digits(hour, 2) + u":" + digits(minute, 2);
  switch (step.unit) {
    case Unit::Year:
      return digits(date.year, 4);
    case Unit::Month:
      return digits(date.year, 4) + u"-" + digits(date.month, 2);
    case Unit::Day:
      return dateText(civil);
    case Unit::Hour:
    case Unit::Minute:
      return clock;
    case Unit::Second:
      return clock + u":" + digits(second, 2);
    case Unit::Millisecond: {
      // As many fraction digits as the step needs: 1 for 100 ms, 3 for 1 ms.
      const int fractionDigits = step.count % 100 == 0 ? 1 : step.count % 10 == 0 ? 2 : 3;
      int64_t fraction = ofDay % 1000;
      for (int d = 3; d > fractionDigits; --d) fraction /= 10;
      return clock + u":" + digits(second, 2) + decimalSeparator + digits(fraction, fractionDigits);
    }
  }
  return clock;
}

}  // namespace

void checkInstant(double value) {
  platform::fp::checked(value);
  if (value < kEarliestInstant || value > kLatestInstant)
    platform::raiseErrorAbout(ErrorNumber::Overflow, "a time axis holds the years 1 to 9999, not the instant " +
                                                         platform::exactNumberText(value));
}

AxisTicks timeTicks(double low, double high, int capacity, const platform::TimeZone& zone, char16_t decimalSeparator) {
  checkInstant(low);
  checkInstant(high);
  if (low > high) std::swap(low, high);
  if (high - low < 0.001) {
    low = std::max(low - 30, kEarliestInstant);
    high = std::min(high + 30, kLatestInstant);
  }
  capacity = std::clamp(capacity, kFewestTicks, kMostTicks);
  const auto lowMs = static_cast<Millis>(std::ceil(low * 1000));
  const auto highMs = static_cast<Millis>(std::floor(high * 1000));
  const Millis civilLow = toCivil(lowMs, zone);
  const Millis civilHigh = toCivil(highMs, zone);

  // As with round ticks: the finest step within the capacity, or where that one falls below
  // the fewest ticks, the last one that reached them.
  std::optional<std::pair<TimeStep, std::vector<Millis>>> chosen;
  for (const TimeStep step : kSteps) {
    if ((high - low) / step.seconds() > 2.0 * kMostTicks + 2) continue;
    std::vector<Millis> readings = roundReadings(civilLow, civilHigh, step);
    const auto count = static_cast<int64_t>(readings.size());
    if (count < kFewestTicks) {
      if (!chosen) chosen.emplace(step, std::move(readings));
      break;
    }
    if (count > kMostTicks) continue;
    chosen.emplace(step, std::move(readings));
    if (count <= capacity) break;
  }

  AxisTicks ticks;
  ticks.low = low;
  ticks.high = high;
  const auto& [step, readings] = *chosen;
  const bool onlyTimes = step.unit <= Unit::Hour;
  const auto atMidnight = [](Millis civil) { return civil % (kSecondsPerDay * 1000) == 0; };
  for (const Millis civil : readings) {
    ticks.values.push_back(static_cast<double>(toUtc(civil, zone)) / 1000);
    // Every step of the clock divides a day, so where the date changes between two ticks a
    // tick falls on the midnight: it shows the new date instead of 00:00.
    ticks.labels.push_back(onlyTimes && atMidnight(civil) ? dateText(civil) : labelOf(civil, step, decimalSeparator));
  }
  // A midnight tick dates the ticks either side of it, so the first tick's date is added
  // only where no tick shows one: a long first label would crowd its neighbour.
  if (onlyTimes && !readings.empty() && std::none_of(readings.begin(), readings.end(), atMidnight))
    ticks.sharedText = dateText(readings.front());
  return ticks;
}

std::u16string instantText(double value, const platform::TimeZone& zone, char16_t decimalSeparator) {
  if (!(value >= kEarliestInstant && value <= kLatestInstant)) {
    std::u16string seconds = platform::fromUtf8(platform::exactNumberText(value));
    std::replace(seconds.begin(), seconds.end(), u'.', decimalSeparator);
    return seconds;
  }
  const Millis civil = toCivil(static_cast<Millis>(std::llround(value * 1000)), zone);
  const int64_t ofDay = civil - floorDiv(civil, kSecondsPerDay * 1000) * kSecondsPerDay * 1000;
  std::u16string text = dateText(civil) + u" " + digits(ofDay / 3600000, 2) + u":" + digits(ofDay / 60000 % 60, 2) +
                        u":" + digits(ofDay / 1000 % 60, 2);
  if (ofDay % 1000 != 0) text += decimalSeparator + digits(ofDay % 1000, 3);
  return text;
}

}  // namespace tessil::plot
