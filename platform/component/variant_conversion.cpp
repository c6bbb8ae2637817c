// C-layout variants to Variants and back.
#include "platform/component/variant_conversion.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "platform/component/object_dispatch.h"
#include "platform/runtime/runtime_error.h"

namespace tessil::platform {

namespace {

using namespace variant_tag;

// How an array crosses: copied, or, for an argument of a call in progress, lent: read in
// place by the callee, or handed over as a header on the caller's own elements.
enum class ArrayCrossing { Copy, Lend };

// Accepts arrays of doubles; other element types raise a type mismatch, as does a missing data or
// dimension pointer. A null array or one without dimensions becomes an empty DoubleArray, the
// counterpart of arrayTo, which turns an array without dimensions into null.
Variant::ArrayRef arrayFrom(const ArrayValue* array, ArrayCrossing crossing) {
  if (array == nullptr || array->dimensionCount == 0) return std::make_shared<DoubleArray>();
  if (array->elementTag != kDouble || array->elementSize != sizeof(double) || array->data == nullptr ||
      array->dimensions == nullptr)
    raiseError(ErrorNumber::TypeMismatch);
  std::vector<ArrayBound> bounds;
  bounds.reserve(array->dimensionCount);
  for (uint16_t d = 0; d < array->dimensionCount; ++d) {
    const ArrayDimension& dimension = array->dimensions[d];
    // Turns a lower bound and count into an inclusive upper bound: lower 1 with 3 elements gives
    // 3, and lower 0 with none gives -1. The sum is made in 64 bits so that the range check sees
    // the true value and not a wrapped one.
    const int64_t upper = int64_t{dimension.lowerBound} + int64_t{dimension.elementCount} - 1;
    if (upper > std::numeric_limits<int32_t>::max() || upper < std::numeric_limits<int32_t>::min())
      raiseError(ErrorNumber::SubscriptOutOfRange);
    bounds.push_back({dimension.lowerBound, static_cast<int32_t>(upper)});
  }
  if (crossing == ArrayCrossing::Lend) {
    // The element count is the product of the extents: bounds 1 to 3 and 0 to 1 give 3 * 2 = 6.
    // The resulting array works on the caller's memory, so it must not be kept after the call.
    std::size_t count = 1;
    for (const ArrayBound& bound : bounds) count *= static_cast<std::size_t>(int64_t{bound.upper} - bound.lower + 1);
    return std::make_shared<DoubleArray>(
        DoubleArray::over(std::move(bounds), {static_cast<double*>(array->data), count}));
  }
  auto copy = std::make_shared<DoubleArray>(std::move(bounds));
  const auto elements = copy->elements();
  // Both layouts keep the first subscript fastest, so the elements copy in one piece.
  if (!elements.empty()) std::memcpy(elements.data(), array->data, elements.size_bytes());
  return copy;
}

// A header and dimensions in one C allocation, as destroyArray frees them, with `data` on
// elements the caller keeps: an array lent for the length of a call.
ArrayValue* lentArray(const std::vector<ArrayDimension>& dimensions, double* data) {
  const std::size_t size = sizeof(ArrayValue) + dimensions.size() * sizeof(ArrayDimension);
  auto* block = static_cast<unsigned char*>(std::calloc(1, size));
  if (block == nullptr) raiseError(ErrorNumber::OutOfMemory);
  auto* array = reinterpret_cast<ArrayValue*>(block);
  array->dimensionCount = static_cast<uint16_t>(dimensions.size());
  array->elementTag = kDouble;
  array->elementSize = sizeof(double);
  // The dimensions start directly behind the header in the same block, so freeing the block frees
  // both.
  array->dimensions = reinterpret_cast<ArrayDimension*>(block + sizeof(ArrayValue));
  std::memcpy(array->dimensions, dimensions.data(), dimensions.size() * sizeof(ArrayDimension));
  array->data = data;
  return array;
}

ArrayValue* arrayTo(const DoubleArray& array, ArrayCrossing crossing) {
  if (array.dimensions() == 0) return nullptr;
  std::vector<ArrayDimension> dimensions;
  // The reverse of the calculation in arrayFrom: bounds 1 to 3 become count 3 with lower bound 1.
  // The subtraction is done in 64 bits because the distance between two 32-bit bounds may not fit
  // in 32.
  for (const ArrayBound& bound : array.bounds())
    dimensions.push_back({static_cast<uint32_t>(int64_t{bound.upper} - bound.lower + 1), bound.lower});
  const auto elements = array.elements();
  // The callee only reads its arguments, so lending them read-write costs nothing.
  if (crossing == ArrayCrossing::Lend) return lentArray(dimensions, const_cast<double*>(elements.data()));
  ArrayValue* made = createDoubleArray(dimensions.data(), static_cast<uint16_t>(dimensions.size()));
  if (made == nullptr) raiseError(ErrorNumber::OutOfMemory);
  if (!elements.empty()) std::memcpy(made->data, elements.data(), elements.size_bytes());
  return made;
}

Variant fromValue(const VariantValue& value, ArrayCrossing crossing);

// Reads through the pointer once and returns the value found there. For scalars and text the
// result is a copy, so changing it later does not reach the caller's variable.
Variant fromReference(const VariantValue& value, ArrayCrossing crossing) {
  const VariantTag type = value.tag & ~kByReference;
  // Every reference form carries its pointer in the same place; a null one names nothing.
  if (value.variantReference == nullptr) raiseError(ErrorNumber::TypeMismatch);
  switch (type) {
    case kInteger:
      return Variant::integer(*value.integerReference);
    case kLong:
      return Variant::longInteger(*value.longReference);
    case kSingle:
      return Variant::single(*value.singleReference);
    case kDouble:
      return Variant::real(*value.realReference);
    case kBoolean:
      return Variant::boolean(*value.booleanReference != kVariantFalse);
    case kText:
      return Variant::string(std::u16string(textView(*value.textReference)));
    case kDispatch:
      return Variant::object(objectOfPointer(*value.dispatchReference));
    case kUnknown:
      return Variant::object(objectOfPointer(*value.unknownReference));
    case kArray | kDouble:
      return Variant::array(arrayFrom(*value.arrayReference, crossing));
    case kVariant:
      // A reference to a variant that is itself a reference would let a chain loop.
      if ((value.variantReference->tag & kByReference) && (value.variantReference->tag & ~kByReference) == kVariant)
        raiseError(ErrorNumber::TypeMismatch);
      // The variant found may still be a reference to a plain type, such as a long, which takes
      // one more step and ends there.
      return fromValue(*value.variantReference, crossing);
    default:
      break;
  }
  raiseError(ErrorNumber::TypeMismatch);
}

// Reference tags are split off first, so the cases below see values held directly. A kVariant tag
// without the reference bit has no case and is a type mismatch, like any other unlisted tag.
Variant fromValue(const VariantValue& value, ArrayCrossing crossing) {
  if (value.tag & kByReference) return fromReference(value, crossing);
  switch (value.tag) {
    case kEmpty:
      return Variant();
    case kNull:
      return Variant::null();
    case kInteger:
      return Variant::integer(value.integer);
    case kLong:
      return Variant::longInteger(value.longInteger);
    case kSingle:
      return Variant::single(value.single);
    case kDouble:
      return Variant::real(value.real);
    case kBoolean:
      // Anything other than kVariantFalse counts as true, not just kVariantTrue.
      return Variant::boolean(value.boolean != kVariantFalse);
    case kText:
      return Variant::string(std::u16string(textView(value.text)));
    case kDispatch:
      return Variant::object(objectOfPointer(value.dispatch));
    case kUnknown:
      return Variant::object(objectOfPointer(value.unknown));
    case kArray | kDouble:
      return Variant::array(arrayFrom(value.array, crossing));
    default:
      break;
  }
  raiseError(ErrorNumber::TypeMismatch);
}

// Builds a C-layout value whose text, object reference and array header belong to the receiver,
// which has to free them. With Lend, the array's elements still belong to `value`.
VariantValue toValue(const Variant& value, ArrayCrossing crossing) {
  VariantValue out{};
  switch (value.type()) {
    case VariantType::Empty:
      // The value-initialised result already stands for an empty variant.
      break;
    case VariantType::Null:
      out.tag = kNull;
      break;
    case VariantType::Integer:
      out.tag = kInteger;
      out.integer = value.asInteger();
      break;
    case VariantType::Long:
      out.tag = kLong;
      out.longInteger = value.asLong();
      break;
    case VariantType::Single:
      out.tag = kSingle;
      out.single = value.asSingle();
      break;
    case VariantType::Double:
      out.tag = kDouble;
      out.real = value.asDouble();
      break;
    case VariantType::Boolean:
      out.tag = kBoolean;
      out.boolean = value.asBoolean() ? kVariantTrue : kVariantFalse;
      break;
    case VariantType::String:
      out.text = makeText(value.asString());
      out.tag = kText;
      break;
    case VariantType::Object:
      // detach gives up the pointer without releasing it, so its reference passes to the result.
      out.dispatch = dispatchOfObject(value.asObject()).detach();
      out.tag = kDispatch;
      break;
    case VariantType::DoubleArray:
      // A variant without an array crosses as a null pointer under the array tag, which arrayFrom
      // reads back as an empty array.
      out.array = value.asArray() ? arrayTo(*value.asArray(), crossing) : nullptr;
      out.tag = kArray | kDouble;
      break;
  }
  return out;
}

}  // namespace

Text makeText(std::u16string_view text) {
  // Empty text is represented as null without allocating, so a null from allocText below can be
  // treated as a lack of memory.
  if (text.empty()) return nullptr;
  Text made = allocText(text);
  if (made == nullptr) raiseError(ErrorNumber::OutOfMemory);
  return made;
}

// Array elements are copied, so the result may be kept after `value` is gone.
Variant fromVariantValue(const VariantValue& value) { return fromValue(value, ArrayCrossing::Copy); }

// For the arguments of a running call: an array in the result uses the caller's elements, so
// writes to it reach the caller, and it must not outlive the call.
Variant argumentOfVariantValue(const VariantValue& value) { return fromValue(value, ArrayCrossing::Lend); }

VariantValue toVariantValue(const Variant& value) { return toValue(value, ArrayCrossing::Copy); }

// An array in the result points at the elements inside `value`, so `value` has to stay alive and
// unchanged in shape until the call is over.
OwnedVariantValue OwnedVariantValue::argument(const Variant& value) {
  OwnedVariantValue lent;
  lent.value_ = toValue(value, ArrayCrossing::Lend);
  return lent;
}

}  // namespace tessil::platform
