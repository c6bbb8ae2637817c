// "###.###" formatting and the leading-number read.
#include "platform/runtime/number_format.h"

#include <gtest/gtest.h>

#include "platform/runtime/runtime_error.h"
#include "platform/runtime/utf16.h"

namespace tessil::platform {
namespace {

// Checks number text in both directions: formatTickNumber writes a double with the given
// separator, and readLeadingNumber reads the longest numeric beginning of a text. Formatting
// rounds to three decimals and drops needless zeros but keeps the separator, so 0.0004 becomes "."
// and 999.9996 carries over to "1000.". Reading such a bare separator gives 0.
TEST(TickNumberFormat, ShowsSignificantDigitsAroundAnAlwaysPresentSeparator) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0, "."},
      {10, "10."},
      {0.5, ".5"},
      {2.5, "2.5"},
      {-4, "-4."},
      {1.0 / 3, ".333"},
      {1.23456, "1.235"},
      {0.0004, "."},
      {999.9996, "1000."},
      {1000000, "1000000."},
      {-0.25, "-.25"},
      {1e20, "100000000000000000000."},
  };
  for (const auto& c : cases) EXPECT_EQ(toUtf8(formatTickNumber(c.value, u'.')), c.text) << c.value;
  EXPECT_EQ(toUtf8(formatTickNumber(2.5, u',')), "2,5");
  EXPECT_EQ(toUtf8(formatTickNumber(0, u',')), ",");
}

TEST(TickNumberFormat, ShowsEveryIntegerDigitOfTheLargestDouble) {
  const auto text = formatTickNumber(1.7976931348623157e308, u'.');
  // The value has decimal exponent 308, hence 309 integer digits, and the separator makes 310.
  EXPECT_EQ(text.size(), 310u);
  EXPECT_EQ(text.substr(0, 5), u"17976");
  EXPECT_EQ(text.back(), u'.');
}

TEST(TickNumberFormat, RefusesNonFiniteValues) {
  EXPECT_THROW(formatTickNumber(std::numeric_limits<double>::infinity(), u'.'), RuntimeError);
  EXPECT_THROW(formatTickNumber(std::numeric_limits<double>::quiet_NaN(), u'.'), RuntimeError);
}

TEST(LeadingNumber, ReadsTheLongestNumericBeginning) {
  struct Case {
    const char16_t* text;
    char16_t separator;
    double value;
  } cases[] = {
      {u".", u'.', 0},    {u"", u'.', 0},        {u"abc", u'.', 0},     {u".084", u'.', 0.084},
      {u"-4.", u'.', -4}, {u"  7 ", u'.', 7},    {u"1e3x", u'.', 1000}, {u"2e", u'.', 2},
      {u"2e+", u'.', 2},  {u"1.5.5", u'.', 1.5}, {u"-", u'.', 0},       {u"+.5", u'.', 0.5},
      {u"2,5", u'.', 2},  {u"2,5", u',', 2.5},   {u",", u',', 0},       {u"1e-999", u'.', 0},
  };
  // An exponent without digits is left unread, so "2e+" gives 2. A comma ends the number unless it
  // is the separator.
  for (const auto& c : cases) EXPECT_EQ(readLeadingNumber(c.text, c.separator), c.value) << toUtf8(c.text);
  // Too large a value is an error, while the too small 1e-999 above reads as 0.
  EXPECT_THROW(readLeadingNumber(u"1e999", u'.'), RuntimeError);
}

}  // namespace
}  // namespace tessil::platform
