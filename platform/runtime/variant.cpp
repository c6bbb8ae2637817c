// Variant storage and the runtime's standard conversions.
#include "platform/runtime/variant.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include "platform/runtime/checked_arithmetic.h"
#include "platform/runtime/runtime_error.h"
#include "platform/runtime/utf16.h"

namespace tessil::platform {

namespace {

// Text that is a number in full (blanks around it allowed), as CDbl reads it: an optional
// sign, digits with at most one '.', an optional exponent. Anything else is error 13.
double parseNumericText(std::u16string_view text) {
  // from_chars works on char, so the text is narrowed first. Units above 0x7F cannot be part of a
  // number and are refused before the cast could truncate them into something that looks like a
  // digit.
  std::string ascii;
  ascii.reserve(text.size());
  for (char16_t unit : text) {
    if (unit > 0x7F) raiseError(ErrorNumber::TypeMismatch);
    ascii.push_back(static_cast<char>(unit));
  }
  std::string_view s = ascii;
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  // The sign is taken off by hand because from_chars does not accept a leading '+'. A second sign,
  // as in "+-5", then fails the digit test below.
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // from_chars would also take "inf" and "nan", which are not numbers to the runtime.
  if (s.empty() || !(std::isdigit(static_cast<unsigned char>(s.front())) || s.front() == '.'))
    raiseError(ErrorNumber::TypeMismatch);
  double value = 0.0;
  // from_chars ignores the locale, so '.' is the separator whatever the host uses. It stops at the
  // first character it cannot use, hence the later check that end reached the end of the text:
  // "12abc" is a type mismatch, not 12.
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // Underflow reads as zero; only an overflow is an error.
    const auto exponentAt = s.find_first_of("eE");
    // The sign of the exponent tells the two range failures apart: "1e-400" becomes 0, while
    // "1e400" raises Overflow.
    const bool tiny = exponentAt != std::string_view::npos && exponentAt + 1 < s.size() && s[exponentAt + 1] == '-';
    if (!tiny) raiseError(ErrorNumber::Overflow);
    value = 0.0;
  } else if (ec != std::errc() || end != s.data() + s.size()) {
    raiseError(ErrorNumber::TypeMismatch);
  }
  return negative ? -value : value;
}

// CInt and CLng round halves to even; the range is tested on the rounded value.
template <typename Int>
Int roundToInteger(double value) {
  // With the default rounding mode 2.5 gives 2 and 3.5 gives 4. For int16_t, 32767.4 rounds to
  // 32767 and fits, but 32767.5 rounds to 32768 and overflows.
  const double rounded = std::nearbyint(fp::checked(value));
  // The condition is written as a negated "in range" so that a NaN, which fails every comparison,
  // would also be refused before the cast.
  if (!(rounded >= static_cast<double>(std::numeric_limits<Int>::min()) &&
        rounded <= static_cast<double>(std::numeric_limits<Int>::max())))
    raiseError(ErrorNumber::Overflow);
  return static_cast<Int>(rounded);
}

// Number stays the variant's own type because the shortest digits depend on it: 0.1 held as a
// float prints "0.1", but widened to double it would print the float's extra digits. The buffer
// exceeds the longest shortest form of a double, so result.ec is not consulted.
template <typename Number>
std::u16string shortestText(Number value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return fromUtf8(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

// Kinds that let divide return a Single. Long, Double and String are left out, so one such operand
// makes the quotient a Double.
bool isSingleKind(VariantType type) {
  return type == VariantType::Integer || type == VariantType::Boolean || type == VariantType::Empty ||
         type == VariantType::Single;
}

}  // namespace

Variant Variant::reference(Variant& target) {
  Variant v;
  // A reference to a reference points at the value itself, so chains never form.
  v.value_ = const_cast<Variant*>(&target.resolved());
  return v;
}

// Follows one pointer only, relying on the flattening in reference().
const Variant& Variant::resolved() const {
  if (const auto* target = std::get_if<Variant*>(&value_)) return **target;
  return *this;
}

VariantType Variant::type() const {
  const Variant& v = resolved();
  // The case numbers are positions in Variant::Storage. Reordering or inserting an alternative
  // there without changing this switch would report wrong types, and the std::get accessors would
  // then throw.
  switch (v.value_.index()) {
    case 0:
      return VariantType::Empty;
    case 1:
      return VariantType::Null;
    case 2:
      return VariantType::Integer;
    case 3:
      return VariantType::Long;
    case 4:
      return VariantType::Single;
    case 5:
      return VariantType::Double;
    case 6:
      return VariantType::Boolean;
    case 7:
      return VariantType::String;
    case 8:
      return VariantType::Object;
    case 9:
      return VariantType::DoubleArray;
  }
  return VariantType::Empty;
}

// The conversions for the other kinds in toInteger and toLong pass through here, so its rules for
// Empty, Null, booleans and text hold for them as well.
double toDouble(const Variant& v) {
  switch (v.type()) {
    case VariantType::Empty:
      return 0.0;
    case VariantType::Null:
      raiseError(ErrorNumber::InvalidUseOfNull);
    case VariantType::Integer:
      return v.asInteger();
    case VariantType::Long:
      return v.asLong();
    case VariantType::Single:
      return v.asSingle();
    case VariantType::Double:
      return v.asDouble();
    case VariantType::Boolean:
      return v.asBoolean() ? -1.0 : 0.0;
    case VariantType::String:
      return parseNumericText(v.asString());
    case VariantType::Object:
    case VariantType::DoubleArray:
      break;
  }
  raiseError(ErrorNumber::TypeMismatch);
}

int16_t toInteger(const Variant& v) {
  switch (v.type()) {
    case VariantType::Integer:
      return v.asInteger();
    case VariantType::Long:
      return toInt16(v.asLong());
    default:
      return roundToInteger<int16_t>(toDouble(v));
  }
}

int32_t toLong(const Variant& v) {
  switch (v.type()) {
    case VariantType::Integer:
      return v.asInteger();
    case VariantType::Long:
      return v.asLong();
    default:
      return roundToInteger<int32_t>(toDouble(v));
  }
}

std::u16string toText(const Variant& v) {
  switch (v.type()) {
    case VariantType::Empty:
      return {};
    case VariantType::Null:
      raiseError(ErrorNumber::InvalidUseOfNull);
    case VariantType::Integer:
      return shortestText(static_cast<int32_t>(v.asInteger()));
    case VariantType::Long:
      return shortestText(v.asLong());
    case VariantType::Single:
      return shortestText(v.asSingle());
    case VariantType::Double:
      return shortestText(v.asDouble());
    case VariantType::Boolean:
      return v.asBoolean() ? u"True" : u"False";
    case VariantType::String:
      return v.asString();
    case VariantType::Object:
    case VariantType::DoubleArray:
      break;
  }
  raiseError(ErrorNumber::TypeMismatch);
}

ObjectRef toObject(const Variant& v) {
  // Only the type is tested, so an object variant holding an empty reference passes through.
  if (v.type() != VariantType::Object) raiseError(ErrorNumber::TypeMismatch);
  return v.asObject();
}

Variant::ArrayRef toDoubleArray(const Variant& v) {
  if (v.type() != VariantType::DoubleArray) raiseError(ErrorNumber::TypeMismatch);
  // Returns another owner of the same array, not a copy of its elements, so changes made through
  // the result show in the variant.
  return v.asArray();
}

Variant divide(const Variant& dividend, const Variant& divisor) {
  if (dividend.isNull() || divisor.isNull()) return Variant::null();
  const double quotient = fp::divide(toDouble(dividend), toDouble(divisor));
  // The quotient is computed in double and narrowed only here. Integer 1 / Integer 3 gives a
  // Single, Long 1 / Integer 3 a Double, and the singles 1e30 / 1e-30 give about 1e60, beyond the
  // float range, so that stays a Double.
  if (isSingleKind(dividend.type()) && isSingleKind(divisor.type()) &&
      std::fabs(quotient) <= static_cast<double>(std::numeric_limits<float>::max()))
    return Variant::single(static_cast<float>(quotient));
  return Variant::real(quotient);
}

}  // namespace tessil::platform
