// Variant conversions and variant division.
#include "platform/runtime/variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/runtime/runtime_error.h"
#include "tests/support/error_of.h"
#include "platform/runtime/utf16.h"

namespace tessil::platform {
namespace {

using testing::errorOf;

// Checks how Variant values convert to numbers, how references and division behave, and how text
// moves between UTF-8 and UTF-16. Refused conversions are compared by error number through
// errorOf: 94 for null, 13 for a value that is no number, 6 for one out of range. An empty Variant
// counts as 0 and true as -1, while an empty string is refused.
TEST(Variant, ConvertsToDoubleLikeTheRuntime) {
  struct Case {
    Variant value;
    double expected;
  } cases[] = {
      {Variant(), 0},
      {Variant::integer(-7), -7},
      {Variant::longInteger(2000000), 2000000},
      {Variant::single(0.1f), static_cast<double>(0.1f)},
      {Variant::real(1.25), 1.25},
      {Variant::boolean(true), -1},
      {Variant::string(u" 12.5 "), 12.5},
      {Variant::string(u"-3e2"), -300},
      {Variant::string(u"1e-400"), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(toDouble(c.value), c.expected);
}

TEST(Variant, RefusesWhatIsNoNumber) {
  EXPECT_EQ(errorOf([] { toDouble(Variant::null()); }), 94);
  EXPECT_EQ(errorOf([] { toDouble(Variant::string(u"abc")); }), 13);
  EXPECT_EQ(errorOf([] { toDouble(Variant::string(u"")); }), 13);
  EXPECT_EQ(errorOf([] { toDouble(Variant::string(u"inf")); }), 13);
  EXPECT_EQ(errorOf([] { toDouble(Variant::string(u"12abc")); }), 13);
  EXPECT_EQ(errorOf([] { toDouble(Variant::string(u"1e999")); }), 6);
  EXPECT_EQ(errorOf([] { toDouble(Variant::object(nullptr)); }), 13);
  EXPECT_EQ(errorOf([] { toDouble(Variant::array(std::make_shared<DoubleArray>())); }), 13);
  EXPECT_EQ(errorOf([] { toText(Variant::null()); }), 94);
}

TEST(Variant, IntegerConversionRoundsHalvesToEvenAndChecksTheRange) {
  EXPECT_EQ(toInteger(Variant::real(2.5)), 2);
  EXPECT_EQ(toInteger(Variant::real(3.5)), 4);
  EXPECT_EQ(toInteger(Variant::real(-2.5)), -2);
  EXPECT_EQ(toInteger(Variant::real(32767.4)), 32767);
  // The half rounds to the even 32768, one past the 16-bit maximum; 32767.4 above rounds down and
  // still fits.
  EXPECT_EQ(errorOf([] { toInteger(Variant::real(32767.5)); }), 6);
  EXPECT_EQ(errorOf([] { toInteger(Variant::longInteger(-32769)); }), 6);
  EXPECT_EQ(errorOf([] { toInteger(Variant::real(std::nan(""))); }), 6);
  EXPECT_EQ(toLong(Variant::real(-2147483648.0)), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(errorOf([] { toLong(Variant::real(2147483648.0)); }), 6);
}

TEST(Variant, ReferencesReadThroughToTheirTarget) {
  Variant target = Variant::integer(5);
  const Variant byRef = Variant::reference(target);
  // Variant::reference is given a non-const Variant here, hence the cast. The result is a
  // reference to a reference.
  const Variant byRefRef = Variant::reference(const_cast<Variant&>(byRef));
  EXPECT_TRUE(byRef.isReference());
  EXPECT_EQ(byRef.type(), VariantType::Integer);
  // Assigning after the references were made shows that they look the target up when read: through
  // both levels the type becomes String and the value 7.
  target = Variant::string(u"7");
  EXPECT_EQ(byRefRef.type(), VariantType::String);
  EXPECT_EQ(toDouble(byRefRef), 7);
}

TEST(Variant, DivisionFollowsTheRuntimesResultTypes) {
  const Variant thousand = Variant::integer(1000);
  const Variant fromLong = divide(Variant::longInteger(1500), thousand);
  EXPECT_EQ(fromLong.type(), VariantType::Double);
  EXPECT_EQ(fromLong.asDouble(), 1.5);
  // Two 16-bit integers divide into a single.
  const Variant fromInteger = divide(Variant::integer(1), thousand);
  EXPECT_EQ(fromInteger.type(), VariantType::Single);
  EXPECT_EQ(toDouble(fromInteger), static_cast<double>(0.001f));
  // Null passes through division as a result, although converting it to a number is error 94.
  EXPECT_TRUE(divide(Variant::null(), thousand).isNull());
  EXPECT_EQ(toDouble(divide(Variant(), thousand)), 0);
  EXPECT_EQ(toDouble(divide(Variant::string(u"2500"), thousand)), 2.5);
  EXPECT_EQ(errorOf([] { divide(Variant::real(1), Variant::integer(0)); }), 11);
  // Zero divided by zero gives 6, whereas any other number tested over zero gives 11.
  EXPECT_EQ(errorOf([] { divide(Variant::real(0), Variant::integer(0)); }), 6);
  EXPECT_EQ(errorOf([] { divide(Variant::string(u"x"), Variant::integer(1)); }), 13);
}

TEST(Utf16, RoundTripsAndReplacesMalformedInput) {
  EXPECT_EQ(fromUtf8("T\xC3\xADtulo"), u"T\u00EDtulo");
  EXPECT_EQ(toUtf8(u"T\u00EDtulo \U0001F600"), "T\xC3\xADtulo \xF0\x9F\x98\x80");
  // The literal is split because a hex escape takes in every following hex digit, and b is one.
  EXPECT_EQ(fromUtf8("a\xFF"
                     "b"),
            u"a\uFFFDb");
  EXPECT_EQ(fromUtf8("\xC3"), u"\uFFFD");
  // A lone surrogate has no UTF-8 form and becomes U+FFFD, whose bytes are EF BF BD.
  EXPECT_EQ(toUtf8(std::u16string(1, char16_t{0xD800})), "\xEF\xBF\xBD");
  EXPECT_EQ(utf8CodePoints("T\xC3\xAD \xF0\x9F\x98\x80"), U"T\u00ED \U0001F600");
  // ED A0 80 would encode the surrogate D800, which UTF-8 forbids, so each of the three bytes
  // yields its own U+FFFD.
  EXPECT_EQ(utf8CodePoints("a\xFF"
                           "b\xED\xA0\x80"),
            U"a\uFFFDb\uFFFD\uFFFD\uFFFD");
}

}  // namespace
}  // namespace tessil::platform
