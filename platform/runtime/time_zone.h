// The time zone a time axis shows its instants in: UTC, or the host's own as TZ names it.
#pragma once

#include <cstdint>

namespace tessil::platform {

/// A time zone as the offset of its clocks from UTC at each instant.
class TimeZone {
 public:
  virtual ~TimeZone() = default;
  /// Seconds to add to the UTC instant `utcSeconds` (seconds since 1970-01-01 UTC) to read
  /// the zone's clocks.
  virtual int64_t offsetAt(int64_t utcSeconds) const = 0;
};

/// Coordinated universal time: offset 0 at every instant.
const TimeZone& utcTimeZone();

/// The host's zone, by the C library's reading of TZ (the system's zone when TZ is unset),
/// daylight saving included.
const TimeZone& hostTimeZone();

}  // namespace tessil::platform
