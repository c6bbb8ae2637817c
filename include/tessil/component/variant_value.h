// Variants laid out as plain data, the value type of dispatch calls across a library boundary.
#pragma once

#include <cstdint>

#include "tessil/component/array_value.h"
#include "tessil/component/dispatch.h"
#include "tessil/component/text.h"
#include "tessil/component/unknown.h"
#include "tessil/component/variant_tag.h"

namespace tessil::platform {

inline constexpr int16_t kVariantTrue = -1;
inline constexpr int16_t kVariantFalse = 0;

/// A tagged value. With kByReference in the tag the matching pointer member is used and the
/// value belongs to whoever it points into; otherwise a Text, array or interface held is
/// owned by the variant and freed (or released) by clearVariant.
struct VariantValue {
  VariantTag tag;
  uint16_t reserved[3];
  union {
    int16_t integer;
    int32_t longInteger;
    float single;
    double real;
    int16_t boolean;
    Status error;
    Text text;
    Dispatch* dispatch;
    Unknown* unknown;
    ArrayValue* array;
    int16_t* integerReference;
    int32_t* longReference;
    float* singleReference;
    double* realReference;
    int16_t* booleanReference;
    Text* textReference;
    Dispatch** dispatchReference;
    Unknown** unknownReference;
    ArrayValue** arrayReference;
    VariantValue* variantReference;
  };
};

static_assert(sizeof(VariantValue) == 16, "a variant is two words on every 64-bit target");

/// Frees what the variant owns and leaves it Empty.
inline void clearVariant(VariantValue& value) noexcept {
  switch (value.tag) {
    case variant_tag::kText:
      freeText(value.text);
      break;
    case variant_tag::kDispatch:
      if (value.dispatch != nullptr) value.dispatch->release();
      break;
    case variant_tag::kUnknown:
      if (value.unknown != nullptr) value.unknown->release();
      break;
    case variant_tag::kArray | variant_tag::kDouble:
      destroyArray(value.array);
      break;
    default:
      break;
  }
  value = VariantValue{};
}

}  // namespace tessil::platform
