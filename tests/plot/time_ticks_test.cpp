// Time ticks: the round instant chosen over spans from a second to a century, the ISO 8601
// fragments they are labelled with, the host's zone, and the years a time axis refuses.
#include "plot/time_ticks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/runtime/runtime_error.h"
#include "platform/runtime/utf16.h"
#include "tests/plot/tick_texts.h"
#include "tests/support/error_of.h"

namespace tessil::plot {
namespace {

// 2027-01-03T14:30:00Z.
constexpr double kAfternoon = 1798986600;
// 2027-01-04T00:00:00Z.
constexpr double kMidnight = 1799020800;
// Instants and spans are in seconds, counted from the start of 1970 in UTC, so these units can be
// added directly to the instants above.
constexpr double kMinute = 60, kHour = 3600, kDay = 86400;

// One span with the labels expected in order. `shared` is the date common to the ticks, or empty
// when the labels carry their own dates.
struct TimeCase {
  const char* name;
  double low, high;
  std::vector<std::string> labels;
  std::string shared;
  friend void PrintTo(const TimeCase& c, std::ostream* out) { *out << c.name; }
};

class TimeTickChoice : public ::testing::TestWithParam<TimeCase> {};

// Uses UTC, so the expected texts do not depend on the machine's zone.
TEST_P(TimeTickChoice, FallsOnRoundInstantsWithTheseLabels) {
  const auto& c = GetParam();
  const AxisTicks ticks = timeTicks(c.low, c.high, kMostTicks, platform::utcTimeZone(), u'.');
  EXPECT_EQ(utf8(ticks.labels), c.labels);
  EXPECT_EQ(platform::toUtf8(ticks.sharedText), c.shared);
  for (const double value : ticks.values) {
    // The 30 seconds allow for the single instant, which is widened by half a minute on each side;
    // its first tick lies at 14:29:30. The sweep below holds ticks to the span much more tightly.
    EXPECT_GE(value, std::min(c.low, c.high) - 30);
    EXPECT_LE(value, std::max(c.low, c.high) + 30);
  }
}

// Ticks fall on round calendar instants, not at fixed distances from the start. A day from 14:30
// takes steps of three hours, so it begins at 15:00 and ends at 12:00. The month case counts every
// fourth day from the 1st and starts again in the next month, so 2027-01-29 is followed by
// 2027-02-01, three days later. The case before 1970 has negative instants and still lands on
// January and July.
INSTANTIATE_TEST_SUITE_P(
    Spans, TimeTickChoice,
    ::testing::Values(
        TimeCase{"OneSecond",
                 kAfternoon,
                 kAfternoon + 1,
                 {"14:30:00.0", "14:30:00.2", "14:30:00.4", "14:30:00.6", "14:30:00.8", "14:30:01.0"},
                 "2027-01-03"},
        TimeCase{"TenSeconds",
                 kAfternoon,
                 kAfternoon + 10,
                 {"14:30:00", "14:30:02", "14:30:04", "14:30:06", "14:30:08", "14:30:10"},
                 "2027-01-03"},
        TimeCase{"OneMinute",
                 kAfternoon,
                 kAfternoon + kMinute,
                 {"14:30:00", "14:30:10", "14:30:20", "14:30:30", "14:30:40", "14:30:50", "14:31:00"},
                 "2027-01-03"},
        TimeCase{"OneHour",
                 kAfternoon,
                 kAfternoon + kHour,
                 {"14:30", "14:40", "14:50", "15:00", "15:10", "15:20", "15:30"},
                 "2027-01-03"},
        // The date changes at the midnight tick, which shows the new one and so dates the
        // ticks before it: no date is shared.
        TimeCase{"OneDayAcrossMidnight",
                 kAfternoon,
                 kAfternoon + kDay,
                 {"15:00", "18:00", "21:00", "2027-01-04", "03:00", "06:00", "09:00", "12:00"},
                 ""},
        TimeCase{"HalfADayShowsOnlyTimesAndSharesTheDate",
                 kAfternoon - 5 * kHour,
                 kAfternoon + 5 * kHour,
                 {"10:00", "11:00", "12:00", "13:00", "14:00", "15:00", "16:00", "17:00", "18:00", "19:00"},
                 "2027-01-03"},
        // From a midnight the first tick shows its own date.
        TimeCase{"TwoDaysFromMidnight",
                 kMidnight,
                 kMidnight + 2 * kDay,
                 {"2027-01-04", "06:00", "12:00", "18:00", "2027-01-05", "06:00", "12:00", "18:00", "2027-01-06"},
                 ""},
        TimeCase{"SecondsAcrossMidnight",
                 kMidnight - 3,
                 kMidnight + 3,
                 {"23:59:57", "23:59:58", "23:59:59", "2027-01-04", "00:00:01", "00:00:02", "00:00:03"},
                 ""},
        TimeCase{"OneWeek",
                 kAfternoon,
                 kAfternoon + 7 * kDay,
                 {"2027-01-04", "2027-01-05", "2027-01-06", "2027-01-07", "2027-01-08", "2027-01-09", "2027-01-10"},
                 ""},
        TimeCase{"OneMonth",
                 kAfternoon,
                 kAfternoon + 31 * kDay,
                 {"2027-01-05", "2027-01-09", "2027-01-13", "2027-01-17", "2027-01-21", "2027-01-25", "2027-01-29",
                  "2027-02-01"},
                 ""},
        TimeCase{"OneYear",
                 kAfternoon,
                 kAfternoon + 365 * kDay,
                 {"2027-03", "2027-05", "2027-07", "2027-09", "2027-11", "2028-01"},
                 ""},
        TimeCase{"TenYears",
                 kAfternoon,
                 kAfternoon + 3653 * kDay,
                 {"2028", "2029", "2030", "2031", "2032", "2033", "2034", "2035", "2036", "2037"},
                 ""},
        TimeCase{"ACentury",
                 kAfternoon,
                 kAfternoon + 36525 * kDay,
                 {"2030", "2040", "2050", "2060", "2070", "2080", "2090", "2100", "2110", "2120"},
                 ""},
        TimeCase{
            "BeforeTheEpoch", -kDay * 365 * 3, -kDay * 2, {"1967-07", "1968-01", "1968-07", "1969-01", "1969-07"}, ""},
        TimeCase{"SingleInstantWidenedByHalfAMinute",
                 kAfternoon,
                 kAfternoon,
                 {"14:29:30", "14:29:40", "14:29:50", "14:30:00", "14:30:10", "14:30:20", "14:30:30"},
                 "2027-01-03"}));

// Spans from a second to a century, at awkward lengths: ticks ascend inside the range, 4 to 10 of them.
TEST(TimeTicks, EverySpanFromASecondToACenturyGivesFourToTenTicks) {
  double span = 1;
  // Grows the span by a factor of 1.7 (1, 1.7, 2.89, 4.913 and so on), so it seldom matches a
  // whole minute, day or month.
  while (span < 100 * 365.25 * kDay) {
    for (const int capacity : {4, 7, 10}) {
      // The extra 17.3 seconds move the start off a round instant, so the first tick has to be
      // found inside the span.
      const AxisTicks ticks =
          timeTicks(kAfternoon + 17.3, kAfternoon + 17.3 + span, capacity, platform::utcTimeZone(), u'.');
      SCOPED_TRACE(::testing::Message() << "span " << span << " capacity " << capacity);
      EXPECT_GE(ticks.values.size(), size_t{kFewestTicks});
      EXPECT_LE(ticks.values.size(), size_t{kMostTicks});
      for (size_t i = 0; i < ticks.values.size(); ++i) {
        // Doubles of this size are less than a microsecond apart, so a millisecond covers rounding
        // without letting a tick a whole second outside pass.
        EXPECT_GE(ticks.values[i], kAfternoon + 17.3 - 1e-3);
        EXPECT_LE(ticks.values[i], kAfternoon + 17.3 + span + 1e-3);
        if (i > 0) {
          // Checks strict order only, which also rules out duplicates. Gaps are not compared
          // because months and years differ in length.
          EXPECT_LT(ticks.values[i - 1], ticks.values[i]);
        }
      }
    }
    span *= 1.7;
  }
}

// Sets TZ for one test and puts it back.
class ZoneSetting {
 public:
  // The old value is copied into a string before TZ is changed, because the pointer from getenv
  // may not outlive the setenv call. Bind the object to a named variable: an unnamed temporary
  // would restore the zone at the end of its own statement.
  explicit ZoneSetting(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
  }
  // Runs when the test's scope ends, even after a failed ASSERT returns early, so the zone does
  // not leak into later tests.
  ~ZoneSetting() {
    if (old_)
      setenv("TZ", old_->c_str(), 1);
    else
      unsetenv("TZ");
  }

 private:
  // Empty when TZ was not set at all, which differs from being set to an empty text; the
  // destructor then removes the variable.
  std::optional<std::string> old_;
};

// The sign in a POSIX zone is what must be added to local time to reach UTC, so -2 lies east and
// 14:30 UTC reads 16:30.
TEST(TimeTicks, TheHostZoneShiftsTheLabelsNotTheInstants) {
  // POSIX form: two hours east of UTC, no daylight saving, needing no zone files.
  const ZoneSetting zone("XYZ-2");
  const AxisTicks utc = timeTicks(kAfternoon, kAfternoon + kHour, 10, platform::utcTimeZone(), u'.');
  const AxisTicks local = timeTicks(kAfternoon, kAfternoon + kHour, 10, platform::hostTimeZone(), u'.');
  EXPECT_EQ(utf8(local.labels),
            (std::vector<std::string>{"16:30", "16:40", "16:50", "17:00", "17:10", "17:20", "17:30"}));
  // Exact equality: with a whole-hour offset the same round instants are chosen, and only their
  // texts differ.
  EXPECT_EQ(local.values, utc.values);
  // Late in the evening in UTC is the next day two hours east.
  const AxisTicks evening =
      timeTicks(kAfternoon + 9 * kHour, kAfternoon + 10 * kHour, 10, platform::hostTimeZone(), u'.');
  // Nine hours after 14:30 is 23:30 UTC on the 3rd, which is 01:30 on the 4th in this zone.
  EXPECT_EQ(platform::toUtf8(evening.sharedText), "2027-01-04");
}

// The start is 09:30 local time on the 3rd, so the first daily tick is the local midnight that
// begins the 4th. Ticks placed by UTC days would leave a remainder of 0 instead of five hours.
TEST(TimeTicks, DaysFollowTheHostsMidnight) {
  const ZoneSetting zone("XYZ+5");
  const AxisTicks ticks = timeTicks(kAfternoon, kAfternoon + 7 * kDay, 10, platform::hostTimeZone(), u'.');
  // An ASSERT, because front() on an empty vector is undefined.
  ASSERT_FALSE(ticks.values.empty());
  // Midnight five hours west of UTC is 05:00 UTC.
  EXPECT_EQ(static_cast<int64_t>(ticks.values.front()) % 86400, 5 * 3600);
  EXPECT_EQ(platform::toUtf8(ticks.labels.front()), "2027-01-04");
}

// Both limits are themselves accepted, even as one span of nearly ten thousand years, while one
// second beyond either is refused.
TEST(TimeTicks, InstantsOutsideTheYears1To9999AreError6NamingThem) {
  EXPECT_EQ(testing::errorOf([] { timeTicks(kEarliestInstant, kLatestInstant, 10, platform::utcTimeZone(), u'.'); }),
            0);
  for (auto [low, high] : {std::pair{0.0, 1e20}, {kEarliestInstant - 1, 0.0}, {0.0, kLatestInstant + 1}}) {
    // Caught by hand instead of through errorOf, because the description is checked as well as the
    // number.
    try {
      timeTicks(low, high, 10, platform::utcTimeZone(), u'.');
      // Reached only when the call raised nothing.
      ADD_FAILURE() << low << ".." << high << " was accepted";
    } catch (const platform::RuntimeError& e) {
      EXPECT_EQ(e.number(), 6);
      EXPECT_NE(e.description().find("years 1 to 9999"), std::string::npos) << e.description();
    }
  }
}

// Over 0.05 seconds the ticks are a hundredth apart, so the second label has two decimals. at()
// throws if there are fewer than two labels, which fails the test instead of reading past the end.
TEST(TimeTicks, FractionsOfASecondUseTheGivenSeparator) {
  const AxisTicks ticks = timeTicks(kAfternoon, kAfternoon + 0.05, 10, platform::utcTimeZone(), u',');
  EXPECT_EQ(platform::toUtf8(ticks.labels.at(1)), "14:30:00,01");
}

}  // namespace
}  // namespace tessil::plot
