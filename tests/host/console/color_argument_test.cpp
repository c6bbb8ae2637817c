// Colours as users type them: names, #RRGGBB and colour values.
#include "host/console/color_argument.h"

#include <gtest/gtest.h>

namespace tessil::host {
namespace {

TEST(ColorArgument, ReadsNamesHexAndValues) {
  EXPECT_EQ(parseColorArgument("red"), 0x0000FF);
  EXPECT_EQ(parseColorArgument("Navy"), 0x800000);
  // Red moves to the low byte: #336699 becomes 0x996633.
  EXPECT_EQ(parseColorArgument("#336699"), 0x996633);
  EXPECT_EQ(parseColorArgument("255"), 255);
  // The same 32 bits, 0x80000005, are accepted in signed form here and in unsigned form,
  // 2147483653, below. 99999999999 does not fit in 32 bits and is refused.
  EXPECT_EQ(parseColorArgument("-2147483643"), platform::kSystemWindow);
  EXPECT_EQ(parseColorArgument("2147483653"), platform::kSystemWindow);
  EXPECT_EQ(parseColorArgument("#12345"), std::nullopt);
  EXPECT_EQ(parseColorArgument("#12345g"), std::nullopt);
  EXPECT_EQ(parseColorArgument("reddish"), std::nullopt);
  EXPECT_EQ(parseColorArgument("99999999999"), std::nullopt);
}

}  // namespace
}  // namespace tessil::host
