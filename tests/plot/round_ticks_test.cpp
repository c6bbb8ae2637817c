// Round ticks: the step chosen over ranges of every size, the labels' forms, and the
// properties every choice keeps.
#include "plot/round_ticks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "platform/runtime/utf16.h"
#include "plot/tick_text.h"
#include "tests/plot/tick_texts.h"
#include "tests/support/error_of.h"

namespace tessil::plot {
namespace {

// One call and its whole result. `low` and `high` are passed as they stand and may be in reverse
// order. A label times the power of ten in `shared` is the tick's value; an empty `shared` means
// the labels are the values themselves. `axisLow` and `axisHigh` are the range returned with the
// ticks, which can differ from the one asked for.
struct RoundCase {
  const char* name;
  double low, high;
  int capacity;
  TickFit fit;
  std::vector<std::string> labels;
  std::string shared;
  double axisLow, axisHigh;
  friend void PrintTo(const RoundCase& c, std::ostream* out) { *out << c.name; }
};

class RoundTickChoice : public ::testing::TestWithParam<RoundCase> {};

// Texts are converted to UTF-8 so that a mismatch prints legibly. The range is compared to within
// a few units in the last place, because widened and grown bounds come out of arithmetic.
TEST_P(RoundTickChoice, GivesTheseLabelsAndRange) {
  const auto& c = GetParam();
  const AxisTicks ticks = roundTicks(c.low, c.high, c.capacity, c.fit, u'.');
  EXPECT_EQ(utf8(ticks.labels), c.labels);
  EXPECT_EQ(platform::toUtf8(ticks.sharedText), c.shared);
  EXPECT_DOUBLE_EQ(ticks.low, c.axisLow);
  EXPECT_DOUBLE_EQ(ticks.high, c.axisHigh);
}

// Short names keep the table rows readable. For 0.3 to 9.7, Inside leaves the range alone and puts
// ticks at 1 to 9, while Cover moves the range out to 0 to 10.
const auto In = TickFit::Inside;
const auto Cover = TickFit::Cover;

// The capacity explains many of the steps. From 0 to 10 a step of 1 would need 11 ticks, so 2 is
// used. With a capacity of 4 a step of 5 would leave only three ticks, so the minimum of four wins
// and six are given. A single 5 is widened to 4.5 to 5.5, where a step of 0.2 puts ticks at 4.6 to
// 5.4.
INSTANTIATE_TEST_SUITE_P(
    Ranges, RoundTickChoice,
    ::testing::Values(
        RoundCase{"UnitRange", 0, 1, 10, In, {"0", "0.2", "0.4", "0.6", "0.8", "1"}, "", 0, 1},
        RoundCase{"TenWithNoTrailingSeparator", 0, 10, 10, In, {"0", "2", "4", "6", "8", "10"}, "", 0, 10},
        RoundCase{"Nanoseconds", 0, 1e-9, 10, In, {"0", "0.2", "0.4", "0.6", "0.8", "1"}, "×10⁻⁹", 0, 1e-9},
        RoundCase{"ThousandthsStayPlain",
                  0,
                  0.001,
                  10,
                  In,
                  {"0", "0.0002", "0.0004", "0.0006", "0.0008", "0.001"},
                  "",
                  0,
                  0.001},
        RoundCase{"TenThousandthsShareTheirExponent",
                  0,
                  1e-4,
                  10,
                  In,
                  {"0", "0.2", "0.4", "0.6", "0.8", "1"},
                  "×10⁻⁴",
                  0,
                  1e-4},
        RoundCase{"MillionsShareTheirExponent", 0, 2e6, 10, In, {"0", "0.5", "1", "1.5", "2"}, "×10⁶", 0, 2e6},
        RoundCase{"HundredsOfThousandsStayPlain",
                  0,
                  500000,
                  10,
                  In,
                  {"0", "100000", "200000", "300000", "400000", "500000"},
                  "",
                  0,
                  500000},
        RoundCase{"Trillions", 0, 1e12, 10, In, {"0", "0.2", "0.4", "0.6", "0.8", "1"}, "×10¹²", 0, 1e12},
        RoundCase{"NegativeRange",
                  -5,
                  -1,
                  10,
                  In,
                  {"-5", "-4.5", "-4", "-3.5", "-3", "-2.5", "-2", "-1.5", "-1"},
                  "",
                  -5,
                  -1},
        RoundCase{"AcrossZeroWithoutMinusZero", -1, 1, 10, In, {"-1", "-0.5", "0", "0.5", "1"}, "", -1, 1},
        RoundCase{"BoundsEitherWay", 10, 0, 10, In, {"0", "2", "4", "6", "8", "10"}, "", 0, 10},
        RoundCase{
            "InsideDropsTheOuterTicks", 0.3, 9.7, 10, In, {"1", "2", "3", "4", "5", "6", "7", "8", "9"}, "", 0.3, 9.7},
        RoundCase{"CoverGrowsTheRangeToTicks", 0.3, 9.7, 10, Cover, {"0", "2", "4", "6", "8", "10"}, "", 0, 10},
        RoundCase{"ShortAxisFewerTicks", 0, 100, 6, In, {"0", "20", "40", "60", "80", "100"}, "", 0, 100},
        RoundCase{"ShortestAxisStillFour", 0, 10, 4, In, {"0", "2", "4", "6", "8", "10"}, "", 0, 10},
        RoundCase{"SingleValueWidenedByATenth", 5, 5, 10, In, {"4.6", "4.8", "5", "5.2", "5.4"}, "", 4.5, 5.5},
        RoundCase{"SingleZeroWidenedByOne", 0, 0, 10, In, {"-1", "-0.5", "0", "0.5", "1"}, "", -1, 1},
        RoundCase{"SingleNegativeValue",
                  -2e-7,
                  -2e-7,
                  10,
                  Cover,
                  {"-2.2", "-2.15", "-2.1", "-2.05", "-2", "-1.95", "-1.9", "-1.85", "-1.8"},
                  "×10⁻⁷",
                  -2.2e-7,
                  -1.8e-7},
        RoundCase{"FarFromZero",
                  1e9,
                  1e9 + 50,
                  10,
                  In,
                  {"1", "1.00000001", "1.00000002", "1.00000003", "1.00000004", "1.00000005"},
                  "×10⁹",
                  1e9,
                  1e9 + 50}));

// The separator comes from the caller and appears only in labels with a fraction; "0" and "1" stay
// bare.
TEST(RoundTicks, LabelsUseTheGivenSeparator) {
  const AxisTicks ticks = roundTicks(0, 1, 10, TickFit::Inside, u',');
  EXPECT_EQ(utf8(ticks.labels), (std::vector<std::string>{"0", "0,2", "0,4", "0,6", "0,8", "1"}));
}

// In the last pair both bounds are finite, but their difference is beyond the largest double, so
// checking the bounds one by one is not enough.
TEST(RoundTicks, NonFiniteBoundsAndOverflowingRangesAreError6) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double huge = std::numeric_limits<double>::max();
  for (auto [low, high] : {std::pair{0.0, inf}, {nan, 1.0}, {-huge, huge}})
    EXPECT_EQ(testing::errorOf([&] { roundTicks(low, high, 10, TickFit::Inside, u'.'); }), 6) << low << ' ' << high;
}

// Whatever the range, the ticks are 4 to 10 equal steps of 1, 2 or 5 x 10^k, within the
// range or covering it, and every label reads back as its value.
TEST(RoundTicks, EveryRangeFrom1eMinus9To1e12KeepsTheRules) {
  // The widths are spread between 1 and 10, so that over the powers of ten the choice has to move
  // between steps of 1, 2 and 5.
  const double widths[] = {1, 1.3, 2.7, 3.3, 4.9, 7.1, 9.99};
  // Starting points as multiples of the range: -0.5 centres it on zero, -3 keeps it wholly
  // negative, and 12.5 puts it far from zero, where labels need more digits.
  const double offsets[] = {0, -0.5, 0.37, -3, 12.5};
  for (int exponent = -9; exponent <= 12; ++exponent) {
    for (const double width : widths) {
      for (const double offset : offsets) {
        const double range = width * std::pow(10.0, exponent);
        const double low = offset * range;
        for (const TickFit fit : {TickFit::Inside, TickFit::Cover}) {
          // Tries capacities of 4, 7 and 10.
          for (int capacity = kFewestTicks; capacity <= kMostTicks; capacity += 3) {
            const AxisTicks ticks = roundTicks(low, low + range, capacity, fit, u'.');
            // Thousands of combinations share these checks, so the trace names the one that
            // failed.
            SCOPED_TRACE(::testing::Message() << low << ".." << low + range << " capacity " << capacity
                                              << (fit == TickFit::Cover ? " cover" : " inside"));
            const auto n = ticks.values.size();
            // The counts are ASSERTs because the code below divides by n - 1 and indexes `labels`
            // by tick. The upper limit is kMostTicks and not `capacity`, since keeping at least
            // four ticks can exceed a small capacity.
            ASSERT_GE(n, size_t{kFewestTicks});
            ASSERT_LE(n, size_t{kMostTicks});
            ASSERT_EQ(ticks.labels.size(), n);
            const double step = (ticks.values.back() - ticks.values.front()) / static_cast<double>(n - 1);
            // Scales the step to between 1 and 10: 0.05 has a logarithm of about -1.3, which
            // floors to -2 and gives 5. The added 1e-9 guards exact powers of ten, whose logarithm
            // may land just under the whole number and would then give 10 instead of 1.
            const double mantissa = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
            EXPECT_TRUE(std::abs(mantissa - 1) < 1e-6 || std::abs(mantissa - 2) < 1e-6 || std::abs(mantissa - 5) < 1e-6)
                << step;
            // The slack is a fraction of the range, because one fixed tolerance could not suit
            // ranges from 1e-9 to about 1e13.
            const double slack = range * 1e-9;
            if (fit == TickFit::Inside) {
              EXPECT_GE(ticks.values.front(), low - slack);
              EXPECT_LE(ticks.values.back(), low + range + slack);
            } else {
              EXPECT_LE(ticks.values.front(), low + slack);
              EXPECT_GE(ticks.values.back(), low + range - slack);
            }
            // Stays 1 when there is no shared text, as the labels are then full values. Otherwise
            // the tick of largest magnitude sets the power: for -2.2e-7 to -1.8e-7 it is 2.2e-7,
            // so the factor is 1e-7. Ticks ascend, so that magnitude is at one of the two ends.
            double factor = 1;
            if (!ticks.sharedText.empty()) {
              const std::string text = platform::toUtf8(ticks.sharedText);
              // "×10" then superscript digits: read the exponent back from the values.
              factor = std::pow(
                  10.0, std::floor(std::log10(std::max(std::abs(ticks.values.front()), std::abs(ticks.values.back()))) +
                                   1e-9));
              // A backward search from position 0 can match only at the start, so this tests for a
              // prefix.
              EXPECT_EQ(text.rfind("×10", 0), 0u) << text;
            }
            for (size_t i = 0; i < n; ++i) {
              const std::string label = platform::toUtf8(ticks.labels[i]);
              EXPECT_NE(label.back(), '.') << label;
              // A tick at zero may be computed as a tiny negative number, which must still be
              // written "0".
              EXPECT_NE(label, "-0");
              // The tolerance is a millionth of a step, so a label cut short of the digits that
              // tell it from its neighbour fails.
              EXPECT_NEAR(std::stod(label) * factor, ticks.values[i], step * 1e-6) << label;
              if (i > 0) {
                EXPECT_NEAR(ticks.values[i] - ticks.values[i - 1], step, step * 1e-6);
              }
            }
          }
        }
      }
    }
  }
}

// A length of 250 with a spacing of 50 has five gaps and so six ticks. Length 100 would give three
// and is raised to 4; 5000 would give 101 and is cut to 10. A spacing of 0 gives the minimum
// instead of a division by zero.
TEST(TickCapacity, OneTickPerSpacingKeptToFourToTen) {
  EXPECT_EQ(tickCapacity(0, 50), 4);
  EXPECT_EQ(tickCapacity(100, 50), 4);
  EXPECT_EQ(tickCapacity(250, 50), 6);
  EXPECT_EQ(tickCapacity(5000, 50), 10);
  EXPECT_EQ(tickCapacity(100, 0), 4);
}

// The value is mantissa times 10 to the exponent, held in integers so that no binary rounding
// reaches the text. 25 with -3 needs zeros filled in (0.025), and 120 with -1 loses its final zero
// and the separator (12). The smallest 64-bit integer is included because its magnitude does not
// fit the signed type.
TEST(TickText, DecimalsAreExactWithNoTrailingSeparator) {
  struct Case {
    int64_t mantissa;
    int exponent;
    const char* text;
  };
  for (const Case c : {Case{0, -3, "0"},
                       {25, -1, "2.5"},
                       {25, -3, "0.025"},
                       {-5, -1, "-0.5"},
                       {120, -1, "12"},
                       {7, 3, "7000"},
                       {-1, 0, "-1"},
                       {std::numeric_limits<int64_t>::min(), 0, "-9223372036854775808"}})
    EXPECT_EQ(platform::toUtf8(decimalText(c.mantissa, c.exponent, u'.')), c.text);
  // The power is written without the "×" that shared text starts with, and an exponent of 0 is
  // still shown.
  EXPECT_EQ(platform::toUtf8(powerOfTenText(-12)), "10⁻¹²");
  EXPECT_EQ(platform::toUtf8(powerOfTenText(0)), "10⁰");
}

}  // namespace
}  // namespace tessil::plot
