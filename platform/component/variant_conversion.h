// Conversions between C-layout variants and the platform's Variant.
#pragma once

#include <string_view>

#include "platform/runtime/variant.h"
#include "tessil/component/variant_value.h"

namespace tessil::platform {

/// The Variant a C-layout value stands for. A by-reference value is read through its
/// pointer and copied, since members only read their arguments. Texts become strings;
/// an array of doubles becomes a DoubleArray with the same bounds and elements (a null
/// array or one without dimensions: an array never allocated); a dispatch or unknown
/// pointer becomes the object it stands for (objectOfPointer), null no object. Error 13
/// for a type with no Variant counterpart, 9 for bounds beyond 32 bits, 7 for no memory.
Variant fromVariantValue(const VariantValue& value);

/// The same for an argument of a call in progress: an array is read in place, a view of
/// the caller's elements rather than a copy, so the Variant must not outlive the call.
Variant argumentOfVariantValue(const VariantValue& value);

/// A C-layout copy of `value` (by value, looking through a reference): objects cross as
/// dispatch pointers (dispatchOfObject), arrays as new arrays. Error 7 for no memory.
VariantValue toVariantValue(const Variant& value);

/// A new Text; error 7 when memory runs out.
Text makeText(std::u16string_view text);

/// A C-layout variant that clears itself.
class OwnedVariantValue {
 public:
  OwnedVariantValue() noexcept : value_{} {}
  explicit OwnedVariantValue(const Variant& value) : value_(toVariantValue(value)) {}
  /// `value` as an argument of one call: an array crosses as a header on `value`'s own
  /// elements, without a copy, so `value` must outlive the call (and this object).
  static OwnedVariantValue argument(const Variant& value);
  OwnedVariantValue(OwnedVariantValue&& other) noexcept : value_(other.value_) { other.value_ = VariantValue{}; }
  OwnedVariantValue& operator=(OwnedVariantValue&&) = delete;
  ~OwnedVariantValue() { clearVariant(value_); }

  VariantValue& get() noexcept { return value_; }
  const VariantValue& get() const noexcept { return value_; }

 private:
  VariantValue value_;
};

}  // namespace tessil::platform
