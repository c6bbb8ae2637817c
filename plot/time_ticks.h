// Ticks of a time axis: round instants from milliseconds to millennia, labelled with
// ISO 8601 fragments in UTC or in the host's zone.
#pragma once

#include <string>

#include "platform/runtime/time_zone.h"
#include "plot/round_ticks.h"

namespace tessil::plot {

/// The first and the last instant a time axis holds, in seconds since 1970-01-01 UTC:
/// 0001-01-01T00:00:00 and 9999-12-31T23:59:59.
inline constexpr double kEarliestInstant = -62135596800.0;
inline constexpr double kLatestInstant = 253402300799.0;

/// Raises error 6, naming `value`, unless it is an instant of the years 1..9999.
void checkInstant(double value);

/// Ticks for the instants `low`..`high` (either order; seconds since 1970-01-01 UTC) read on
/// the clocks of `zone`: the finest round step (1, 2, 5... ms; 1, 2, 5, 10, 15, 30 s or min;
/// 1, 2, 3, 6, 12 h; 1, 2, 4, 7, 14 days of the month; 1, 2, 3, 6 months; 1, 2, 5 x 10^k years)
/// that gives kFewestTicks to `capacity` ticks inside the range. Labels: "2027" for years,
/// "2027-01" for months, "2027-01-03" for days, "14:30" for hours and minutes, "14:30:15" for
/// seconds, "14:30:15.25" below (with `decimalSeparator`). Where they show times, a tick at
/// midnight shows its date ("2027-01-04" for 00:00), and where none does (the labels show
/// only times) sharedText is the date of the first tick. A single instant is widened by 30 s
/// either side.
/// An instant outside the years 1..9999 is error 6, naming it.
AxisTicks timeTicks(double low, double high, int capacity, const platform::TimeZone& zone, char16_t decimalSeparator);

/// The instant `value` (seconds since 1970-01-01 UTC) on the clocks of `zone` in full, to the
/// millisecond it rounds to: "2027-01-03 14:30:15", with ".250" (with `decimalSeparator`)
/// where the milliseconds are not 0. Outside the years 1..9999 it is the number of seconds.
std::u16string instantText(double value, const platform::TimeZone& zone, char16_t decimalSeparator);

}  // namespace tessil::plot
