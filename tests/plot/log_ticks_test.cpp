// Log ticks: the labelled powers, the minor ticks between them, and the values a log axis refuses.
#include "plot/log_ticks.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/runtime/runtime_error.h"
#include "platform/runtime/utf16.h"
#include "tests/plot/tick_texts.h"
#include "tests/support/error_of.h"

namespace tessil::plot {
namespace {

// Runs the log-axis tick chooser over a table of ranges and compares its labels, its labelled
// values and its minor ticks with expected ones. Each row gives the two bounds, the room for
// labels and the fit, and the parameterized test passes them straight on. A separate test covers
// bounds that have no logarithm, which must raise an error naming the offending value. The
// expected doubles are compared exactly, so a power such as 0.1 has to equal its literal.
struct LogCase {
  const char* name;
  double low, high;
  int capacity;
  TickFit fit;
  std::vector<std::string> labels;
  std::vector<double> values;
  std::vector<double> minor;  // empty: not checked
  // A full decade between labelled neighbours holds 8 minor ticks, 2 to 9 times its lower power,
  // so three decades give 24. When powers go unlabelled they become the minor ticks: 21 powers
  // less 5 labels leave 16.
  size_t minorCount;
  // GoogleTest finds this by argument-dependent lookup and prints the case name in place of the
  // raw bytes.
  friend void PrintTo(const LogCase& c, std::ostream* out) { *out << c.name; }
};

class LogTickChoice : public ::testing::TestWithParam<LogCase> {};

TEST_P(LogTickChoice, GivesThesePowersAndMinorTicks) {
  const auto& c = GetParam();
  const LogTicks ticks = logTicks(c.low, c.high, c.capacity, c.fit, u'.');
  EXPECT_EQ(utf8(ticks.major.labels), c.labels);
  EXPECT_EQ(ticks.major.values, c.values);
  EXPECT_EQ(ticks.minor.size(), c.minorCount);
  if (!c.minor.empty()) {
    EXPECT_EQ(ticks.minor, c.minor);
  }
  // Strict order also rules out duplicates, such as a decade's end repeated as the next one's
  // start.
  for (size_t i = 1; i < ticks.minor.size(); ++i) EXPECT_LT(ticks.minor[i - 1], ticks.minor[i]);
}

const auto In = TickFit::Inside;
const auto Cover = TickFit::Cover;

// Cover widens the range to the enclosing powers, so 2 to 8 becomes 1 to 10, while Inside labels
// only values within the bounds. Equal bounds would leave no range, so 10 to 10 becomes 1 to 100.
INSTANTIATE_TEST_SUITE_P(
    Ranges, LogTickChoice,
    ::testing::Values(
        LogCase{"ThreeDecades", 1, 1000, 10, Cover, {"1", "10", "100", "1000"}, {1, 10, 100, 1000}, {}, 24},
        LogCase{"CoverReachesTheOuterPowers",
                0.5,
                2000,
                10,
                Cover,
                {"0.1", "1", "10", "100", "1000", "10000"},
                {0.1, 1, 10, 100, 1000, 10000},
                {},
                40},
        LogCase{"InsideKeepsThePowersWithin",
                0.5,
                2000,
                10,
                In,
                {"1", "10", "100", "1000"},
                {1, 10, 100, 1000},
                {},
                // 0.5..0.9 below the first power, 2..9 x 1..100, 2000 at the top.
                5 + 24 + 1},
        LogCase{"TwentyDecadesEveryFifthInPowerForm",
                1e-10,
                1e10,
                10,
                Cover,
                {"10⁻¹⁰", "10⁻⁵", "10⁰", "10⁵", "10¹⁰"},
                {1e-10, 1e-5, 1, 1e5, 1e10},
                {},
                16},
        LogCase{
            "LargePowersInPowerForm", 1e6, 1e9, 10, Cover, {"10⁶", "10⁷", "10⁸", "10⁹"}, {1e6, 1e7, 1e8, 1e9}, {}, 24},
        LogCase{"WithinOneDecadeInsideLabelsMultiples", 2, 8, 10, In, {"2", "5"}, {2, 5}, {3, 4, 6, 7, 8}, 5},
        LogCase{"WithinOneDecadeCoverReachesBothPowers",
                2,
                8,
                10,
                Cover,
                {"1", "10"},
                {1, 10},
                {2, 3, 4, 5, 6, 7, 8, 9},
                8},
        LogCase{"SinglePowerWidenedADecadeEachWay", 10, 10, 10, Cover, {"1", "10", "100"}, {1, 10, 100}, {}, 16},
        LogCase{"BoundsEitherWay", 1000, 1, 10, Cover, {"1", "10", "100", "1000"}, {1, 10, 100, 1000}, {}, 24}));

// The last pair has its bad value in the second bound, so both bounds must be checked. The nested
// conditional picks the expected text: low < high holds for the first two pairs, and low == 0
// tells those two apart.
TEST(LogTicks, ValuesAtOrBelowZeroAreError5NamingTheValue) {
  for (auto [low, high] : {std::pair{0.0, 10.0}, {-1.0, 10.0}, {10.0, -3.5}}) {
    try {
      logTicks(low, high, 10, TickFit::Cover, u'.');
      // Reached only when no exception was thrown.
      ADD_FAILURE() << low << ".." << high << " was accepted";
    } catch (const platform::RuntimeError& e) {
      EXPECT_EQ(e.number(), 5);
      EXPECT_EQ(e.description().rfind("Invalid procedure call or argument: ", 0), 0u) << e.description();
      EXPECT_NE(e.description().find(low < high ? (low == 0 ? "not 0" : "not -1") : "not -3.5"), std::string::npos)
          << e.description();
    }
  }
}

}  // namespace
}  // namespace tessil::plot
