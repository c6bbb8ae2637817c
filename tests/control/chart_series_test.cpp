// A series read from a table keeps its x values bit for bit, keeping none of them where
// they step evenly, by a sum of steps or as decimals read from text.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

#include "control/chart_series.h"
#include "tests/plot/plot_test_support.h"

namespace tessil::control {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct XCase {
  const char* name;
  std::vector<double> xs;
  bool even;
  friend void PrintTo(const XCase& c, std::ostream* out) { *out << c.name; }
};

class SeriesX : public ::testing::TestWithParam<XCase> {};

void expectSameX(const ChartSeries& series, const XCase& c) {
  ASSERT_EQ(series.size(), c.xs.size());
  EXPECT_EQ(series.x.empty(), c.even);
  for (std::size_t i = 0; i < c.xs.size(); ++i)
    EXPECT_EQ(std::bit_cast<uint64_t>(series.xAt(i)), std::bit_cast<uint64_t>(c.xs[i])) << "x[" << i << "]";
}

TEST_P(SeriesX, ComesBackBitForBit) {
  const XCase& c = GetParam();
  const platform::DoubleArray tabla = testing::pointTable(c.xs, std::vector<double>(c.xs.size(), 1));
  expectSameX(seriesFromTable(tabla, u"", true), c);
  expectSameX(keptSeries(tabla), c);
}

std::vector<double> hundredths(int count) {
  std::vector<double> xs;
  for (int i = 0; i < count; ++i) xs.push_back(i * 0.01);
  return xs;
}

// i / 100, as reading "0.00", "0.01"... from text gives them.
std::vector<double> hundredthsAsRead(int count) {
  std::vector<double> xs;
  for (int i = 0; i < count; ++i) xs.push_back(static_cast<double>(i) / 100);
  return xs;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SeriesX,
    ::testing::Values(
        XCase{"Integers", {0, 1, 2, 3, 4}, true}, XCase{"Descending", {3, 2, 1, 0}, true},
        XCase{"IndexTimesAHundredth", hundredths(32767), true},
        // 0.1 + 2 x 0.1 is not 0.3, but 3 / 10 is.
        XCase{"DecimalsAsRead", {0.1, 0.2, 0.3, 0.4}, true}, XCase{"HundredthsAsRead", hundredthsAsRead(32767), true},
        XCase{"DecimalsOffTheirSteps", {0.1, 0.2, 0.35}, false}, XCase{"OffTheStepsAtTheEnd", {0, 1, 2, 3, 5}, false},
        XCase{"OffTheStepsAtTheSecond", {0, 1, 3, 4}, false},
        // -0 + 0 x 1 is +0.
        XCase{"NegativeZeroFirst", {-0.0, 1, 2}, false}, XCase{"NegativeZeroAlone", {-0.0}, false},
        XCase{"OnePoint", {7}, true}, XCase{"TwoPoints", {7, 9}, true},
        // 7 + (1e-9 - 7) is not 1e-9, but (7e9 + 1 - 7e9) / 1e9 is.
        XCase{"TwoPointsAsBillionths", {7, 1e-9}, true}, XCase{"TwoPointsOffEveryStep", {0.1, 1e-12}, false},
        XCase{"AStepBeyondTheDoubles", {-1e308, 1e308, 1.7e308}, false}, XCase{"Gaps", {0, kNaN, 2, 3}, false}));

}  // namespace
}  // namespace tessil::control
