// Variants: the one value type of the dispatch interface, with the runtime's conversions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

#include "platform/runtime/bounded_array.h"
#include "platform/runtime/object.h"

namespace tessil::platform {

class Variant;

/// The kinds of value a variant holds.
enum class VariantType {
  Empty,
  Null,
  Integer,  // 16-bit signed
  Long,     // 32-bit signed
  Single,
  Double,
  Boolean,
  String,  // UTF-16
  Object,
  DoubleArray,
};

struct EmptyValue {
  friend bool operator==(EmptyValue, EmptyValue) = default;
};
struct NullValue {
  friend bool operator==(NullValue, NullValue) = default;
};
struct BooleanValue {
  bool value;
  friend bool operator==(BooleanValue, BooleanValue) = default;
};

/// A value of one of the types above, or a reference to another variant (the by-reference
/// form). Conversions read through a reference, so a member never needs to care which form
/// a host passed.
class Variant {
 public:
  using ArrayRef = std::shared_ptr<DoubleArray>;

  Variant() = default;
  static Variant null() { return Variant(NullValue{}); }
  static Variant integer(int16_t v) { return Variant(v); }
  static Variant longInteger(int32_t v) { return Variant(v); }
  static Variant single(float v) { return Variant(v); }
  static Variant real(double v) { return Variant(v); }
  static Variant boolean(bool v) { return Variant(BooleanValue{v}); }
  static Variant string(std::u16string v) { return Variant(std::move(v)); }
  static Variant object(ObjectRef v) { return Variant(std::move(v)); }
  static Variant array(ArrayRef v) { return Variant(std::move(v)); }
  /// The by-reference form: reads go to `target`, which must outlive this variant.
  static Variant reference(Variant& target);

  /// The type of the value, looking through a reference.
  VariantType type() const;
  bool isReference() const { return std::holds_alternative<Variant*>(value_); }
  /// The variant a reference points at, or this one.
  const Variant& resolved() const;

  bool isEmpty() const { return type() == VariantType::Empty; }
  bool isNull() const { return type() == VariantType::Null; }

  // Direct access to a value of a known type (no conversion); undefined for other types.
  int16_t asInteger() const { return std::get<int16_t>(resolved().value_); }
  int32_t asLong() const { return std::get<int32_t>(resolved().value_); }
  float asSingle() const { return std::get<float>(resolved().value_); }
  double asDouble() const { return std::get<double>(resolved().value_); }
  bool asBoolean() const { return std::get<BooleanValue>(resolved().value_).value; }
  const std::u16string& asString() const { return std::get<std::u16string>(resolved().value_); }
  const ObjectRef& asObject() const { return std::get<ObjectRef>(resolved().value_); }
  const ArrayRef& asArray() const { return std::get<ArrayRef>(resolved().value_); }

 private:
  using Storage = std::variant<EmptyValue, NullValue, int16_t, int32_t, float, double, BooleanValue, std::u16string,
                               ObjectRef, ArrayRef, Variant*>;
  template <typename T>
  explicit Variant(T v) : value_(std::move(v)) {}

  Storage value_;
};

// The runtime's standard conversions. Null is error 94 wherever a value is needed; a value
// of the wrong kind (an object, an array, text that is not a number) is error 13; a number
// outside the target's range is error 6.

/// Variant to double (CDbl): Empty is 0, True is -1, text must be a number in full.
double toDouble(const Variant& v);
/// Variant to a 16-bit integer (CInt), rounding halves to even.
int16_t toInteger(const Variant& v);
/// Variant to a 32-bit integer (CLng), rounding halves to even.
int32_t toLong(const Variant& v);
/// Variant to text (CStr): numbers in their shortest form with '.', True/False for booleans.
std::u16string toText(const Variant& v);
/// Variant to an object reference, which may be empty (no object); error 13 for a non-object.
ObjectRef toObject(const Variant& v);
/// Variant to an array of doubles; error 13 for anything else.
Variant::ArrayRef toDoubleArray(const Variant& v);

/// The runtime's '/' on variants: Null if either side is Null; Empty counts as 0; the
/// quotient is a Single when both sides are 16-bit integers, booleans, Empty or singles
/// (a Double when it would overflow the single range), a Double otherwise. x / 0 is error
/// 11, 0 / 0 error 6.
Variant divide(const Variant& dividend, const Variant& divisor);

}  // namespace tessil::platform
