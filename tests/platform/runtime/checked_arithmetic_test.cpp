// The runtime's floating-point and 16-bit checks.
#include "platform/runtime/checked_arithmetic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "platform/runtime/runtime_error.h"
#include "tests/support/error_of.h"

namespace tessil::platform {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kMax = std::numeric_limits<double>::max();

using testing::errorOf;

// An `error` of 0 means the call has to finish without raising anything.
struct FpCase {
  const char* what;
  std::function<void()> call;
  int error;
};

TEST(CheckedArithmetic, EveryBadOperandOrResultRaisesItsError) {
  // Division by zero depends on the numerator: 1 / 0 and -3 / 0 give 11, but 0 / 0 has no value
  // and gives 6. Zero to a negative power is a division by zero too, hence 11. NaN and infinity
  // are refused as operands, even in comparisons, where plain C++ would quietly return a bool.
  // Limits are tested on both sides: 32766 + 1 = 32767 passes, 32767 + 1 does not.
  const FpCase cases[] = {
      {"finite sum", [] { fp::add(1, 2); }, 0},
      {"sum beyond the double range", [] { fp::add(kMax, kMax); }, 6},
      {"NaN operand", [] { fp::add(kNaN, 1); }, 6},
      {"infinite operand", [] { fp::multiply(kInf, 0); }, 6},
      {"x / 0", [] { fp::divide(1, 0); }, 11},
      {"-x / 0", [] { fp::divide(-3, 0); }, 11},
      {"0 / 0 is an invalid operation", [] { fp::divide(0, 0); }, 6},
      {"quotient overflow", [] { fp::divide(kMax, 0.5); }, 6},
      {"product overflow", [] { fp::multiply(1e200, 1e200); }, 6},
      {"difference overflow", [] { fp::subtract(-kMax, kMax); }, 6},
      {"power overflow", [] { fp::power(10, 400); }, 6},
      {"negative base, fractional power", [] { fp::power(-2, 0.5); }, 6},
      {"zero to a negative power", [] { fp::power(0, -1); }, 11},
      {"comparison with NaN", [] { fp::less(kNaN, 1); }, 6},
      {"comparison with infinity", [] { fp::greater(1, -kInf); }, 6},
      {"16-bit sum at the top", [] { addInt16(32766, 1); }, 0},
      {"16-bit sum past the top", [] { addInt16(32767, 1); }, 6},
      {"16-bit sum past the bottom", [] { addInt16(-32768, -1); }, 6},
      {"32-bit value beyond 16 bits", [] { toInt16(int32_t{40000}); }, 6},
      {"single at its largest", [] { toSingle(std::numeric_limits<float>::max()); }, 0},
      {"double beyond the single range", [] { toSingle(1e39); }, 6},
      {"negative double beyond the single range", [] { toSingle(-1e39); }, 6},
  };
  // The label is printed on failure, since all the cases share this one line.
  for (const auto& c : cases) EXPECT_EQ(errorOf(c.call), c.error) << c.what;
}

TEST(CheckedArithmetic, ResultsAreThePlainOnes) {
  EXPECT_EQ(fp::divide(1, 3), 1.0 / 3);
  // A negative base is accepted when the exponent is whole; only the fractional power in the table
  // above is refused.
  EXPECT_EQ(fp::power(-2, 3), -8);
  EXPECT_EQ(fp::power(2.5, 2), 6.25);
  EXPECT_TRUE(fp::lessOrEqual(1, 1));
  // Both operands sit at the ends of the 16-bit range, yet the sum is well inside it.
  EXPECT_EQ(addInt16(-32768, 32767), -1);
  // A double just under the rounding point to infinity still narrows to the largest single.
  EXPECT_EQ(toSingle(0x1.fffffefffffffp+127), std::numeric_limits<float>::max());
  // Narrowing rounds to the nearest single, just as the float literal does.
  EXPECT_EQ(toSingle(386.4525), 386.4525f);
}

}  // namespace
}  // namespace tessil::platform
