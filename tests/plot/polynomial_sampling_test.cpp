// Sampling a polynomial: the points, their count, and the errors of each step.
#include "plot/polynomial_sampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/plot/plot_test_support.h"

namespace tessil::plot {
namespace {

using platform::DoubleArray;
using testing::coefficients;
using testing::errorOf;

// Reads one row of the table back as a vector, so that the x values (row 1) and y values (row 2)
// can be compared whole. The index is wider than 16 bits, so it can step past a count of 32767 and
// end the loop.
std::vector<double> column(const PolynomialSamples& samples, int32_t row) {
  std::vector<double> values;
  for (int32_t i = 1; i <= samples.count; ++i) values.push_back(samples.table.at({row, i}));
  return values;
}

// One call that must succeed. `a` and `b` are the ends of the interval, `h` the step and `mx` the
// degree, so `coef` needs mx + 1 rows. `xs` and `ys` hold the expected points in order, and the
// length of `xs` is also the expected count.
struct SamplingCase {
  const char* name;
  DoubleArray coef;
  double a, b, h;
  int16_t mx;
  std::vector<double> xs;
  std::vector<double> ys;
  // GoogleTest finds this by argument-dependent lookup and prints the case name in a failure
  // instead of the struct's raw bytes.
  friend void PrintTo(const SamplingCase& c, std::ostream* out) { *out << c.name; }
};

class PolynomialSampling : public ::testing::TestWithParam<SamplingCase> {};

TEST_P(PolynomialSampling, GivesThePointsOfTheSteppedInterval) {
  const auto& c = GetParam();
  const auto samples = samplePolynomial(c.coef, c.a, c.b, c.h, c.mx);
  // An ASSERT, because the count sets how far `column` reads and which bounds are expected below.
  ASSERT_EQ(samples.count, static_cast<int16_t>(c.xs.size()));
  EXPECT_EQ(samples.table.bounds(), (std::vector<platform::ArrayBound>{{1, 2}, {1, samples.count}}));
  // Compared with plain equality, no tolerance: the expected values must carry the same rounding
  // as the repeated additions, such as 0.7999999999999999 for the ninth tenth.
  EXPECT_EQ(column(samples, 1), c.xs);
  EXPECT_EQ(column(samples, 2), c.ys);
}

// The ends decide the count: 0 to 1 by 0.3 stops after four points because the next x, about 1.2,
// is past the end. In the zero-based case the storage runs down column 0 first (90 to 93) and then
// column 1 (80, 1, 0, 1). Rows 1 to 3 of column 1 therefore give 1 + x², which is 5 at x = 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, PolynomialSampling,
    ::testing::Values(
        SamplingCase{
            "OnePlusXSquared", coefficients({1, 0, 1}), 0, 2, 0.5, 2, {0, 0.5, 1, 1.5, 2}, {1, 1.25, 2, 3.25, 5}},
        // Repeated additions, not a + (i - 1)h: the 11th x falls just below 1.
        SamplingCase{"TenthsEndJustBelowOne",
                     coefficients({0, 1}),
                     0,
                     1,
                     0.1,
                     1,
                     {0, 0.1, 0.2, 0.30000000000000004, 0.4, 0.5, 0.6, 0.7, 0.7999999999999999, 0.8999999999999999,
                      0.9999999999999999},
                     {0, 0.1, 0.2, 0.30000000000000004, 0.4, 0.5, 0.6, 0.7, 0.7999999999999999, 0.8999999999999999,
                      0.9999999999999999}},
        SamplingCase{"ThirdsStopShortOfTheEnd",
                     coefficients({0}),
                     0,
                     1,
                     0.3,
                     0,
                     {0, 0.3, 0.6, 0.8999999999999999},
                     {0, 0, 0, 0}},
        SamplingCase{"EqualEndsGiveOnePoint", coefficients({7, 1}), 2, 2, 0.5, 1, {2}, {9}},
        SamplingCase{"StepBeyondTheEndGivesOnePoint", coefficients({4}), 0, 0.5, 1, 0, {0}, {4}},
        // With a degree of 0 or less only (1, 1) is read; the array needs nothing else.
        SamplingCase{"DegreeZeroIsTheConstant", coefficients({3}), -1, 1, 1, 0, {-1, 0, 1}, {3, 3, 3}},
        SamplingCase{"NegativeDegreeIsTheConstant", coefficients({3, 100, 100}), 0, 1, 1, -4, {0, 1}, {3, 3}},
        SamplingCase{"NegativeXWithAnOddPower", coefficients({0, 0, 0, 1}), -2, -2, 1, 3, {-2}, {-8}},
        // Row 0, column 0 and column 2 are ignored.
        SamplingCase{"ZeroBasedCoefficientsUseRowsOneUp",
                     testing::arrayOf({{0, 3}, {0, 1}}, {90, 91, 92, 93, 80, 1, 0, 1}),
                     0,
                     2,
                     1,
                     2,
                     {0, 1, 2},
                     {1, 2, 5}},
        SamplingCase{
            "OtherColumnsAreIgnored", testing::arrayOf({{1, 2}, {1, 2}}, {5, 2, 50, 20}), 0, 1, 1, 1, {0, 1}, {5, 7}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PolynomialSampling, PartialSumsAreRoundedInOrderOfIncreasingPower) {
  // 1e16 + 1 rounds to 1e16 before the next term is added; summed the other way it would not.
  const auto samples = samplePolynomial(coefficients({1e16, 1, 1}), 1, 1, 1, 2);
  // Doubles near 1e16 are 2 apart, so each added 1 is a tie that rounds back to 1e16. Adding 1 + 1
  // first would give 1e16 + 2.
  EXPECT_EQ(samples.table.at({2, 1}), 1e16);
}

// From 0 to 32766 by 1 makes 32767 points, the most a 16-bit count can hold. Whole numbers of this
// size add without rounding, so the last x is exact. One step more is the OnePointTooMany failure
// below.
TEST(PolynomialSampling, ExactlyTheLargestCountEndsNormally) {
  const auto samples = samplePolynomial(coefficients({0, 1}), 0, 32766, 1, 1);
  ASSERT_EQ(samples.count, 32767);
  EXPECT_EQ(samples.table.at({1, 32767}), 32766);
  EXPECT_EQ(samples.table.at({2, 32767}), 32766);
}

// One call that must fail, with the same inputs as a sampling case but an error number in place of
// the points.
struct SamplingFailure {
  const char* name;
  DoubleArray coef;
  double a, b, h;
  int16_t mx;
  int32_t error;
  friend void PrintTo(const SamplingFailure& c, std::ostream* out) { *out << c.name; }
};

class PolynomialSamplingFailure : public ::testing::TestWithParam<SamplingFailure> {};

// A call that raises nothing yields 0, and since no case expects 0, an input that is wrongly
// accepted fails here too.
TEST_P(PolynomialSamplingFailure, RaisesTheRuntimeError) {
  const auto& c = GetParam();
  EXPECT_EQ(errorOf([&] { samplePolynomial(c.coef, c.a, c.b, c.h, c.mx); }), c.error);
}

// NaN compares false with every number, so a test such as a > b lets it through. The NaN rows
// expect 6, unlike a start after the end, which is 9.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Error 9 covers a start after the end and coefficient arrays of the wrong shape: degree 3 reads
// four rows, so three are too few, and row 1 is needed even for degree 0. Error 6 covers bad
// steps, too many points and values that leave the range of a double, as 1e200 squared does.
INSTANTIATE_TEST_SUITE_P(
    Cases, PolynomialSamplingFailure,
    ::testing::Values(
        SamplingFailure{"ZeroStep", coefficients({1}), 0, 1, 0, 0, 6},
        SamplingFailure{"NegativeStep", coefficients({1}), 0, 1, -1, 0, 6},
        SamplingFailure{"OnePointTooMany", coefficients({1}), 0, 32767, 1, 0, 6},
        SamplingFailure{"StartAfterEnd", coefficients({1}), 1, 0, 0.5, 0, 9},
        SamplingFailure{"TooFewCoefficients", coefficients({1, 2, 3}), 0, 1, 1, 3, 9},
        SamplingFailure{"OneDimensionalCoefficients", testing::arrayOf({{1, 3}}, {1, 2, 3}), 0, 1, 1, 1, 9},
        SamplingFailure{"CoefficientsNotAllocated", DoubleArray(), 0, 1, 1, 0, 9},
        SamplingFailure{"ThreeDimensionalCoefficients", testing::arrayOf({{1, 2}, {1, 1}, {1, 1}}, {1, 2}), 0, 1, 1, 1,
                        9},
        SamplingFailure{"CoefficientsFromRowTwo", testing::arrayOf({{2, 3}, {1, 1}}, {1, 2}), 0, 1, 1, 0, 9},
        SamplingFailure{"StartNotANumber", coefficients({1}), kNaN, 1, 1, 0, 6},
        SamplingFailure{"EndNotANumber", coefficients({1}), 0, kNaN, 1, 0, 6},
        SamplingFailure{"EndInfinite", coefficients({1}), 0, kInfinity, 1, 0, 6},
        SamplingFailure{"StepNotANumber", coefficients({1}), 0, 1, kNaN, 0, 6},
        SamplingFailure{"PowerOverflows", coefficients({0, 0, 1}), 1e200, 1e200, 1, 2, 6},
        SamplingFailure{"SumOverflows", coefficients({1.7e308, 1.7e308}), 1, 1, 1, 1, 6},
        SamplingFailure{"CoefficientNotANumber", coefficients({0, kNaN}), 0, 1, 1, 1, 6},
        // The subscript 32 768 of the last term cannot be formed.
        SamplingFailure{"LargestDegree", testing::arrayOf({{1, 32767}, {1, 1}}, {}), 0.5, 0.5, 1, 32767, 6}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessil::plot
