// UTC and the host's time zone.
#include "platform/runtime/time_zone.h"

#include <ctime>

namespace tessil::platform {

namespace {

class Utc final : public TimeZone {
 public:
  int64_t offsetAt(int64_t) const override { return 0; }
};

class Host final : public TimeZone {
 public:
  int64_t offsetAt(int64_t utcSeconds) const override {
    const auto instant = static_cast<std::time_t>(utcSeconds);
    std::tm civil{};
    // localtime_r reads TZ only once per process; tzset makes it follow a host that has
    // changed its zone since.
    tzset();
    if (localtime_r(&instant, &civil) == nullptr) return 0;
    return civil.tm_gmtoff;
  }
};

}  // namespace

const TimeZone& utcTimeZone() {
  static const Utc zone;
  return zone;
}

const TimeZone& hostTimeZone() {
  static const Host zone;
  return zone;
}

}  // namespace tessil::platform
