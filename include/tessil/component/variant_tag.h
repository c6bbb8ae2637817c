// The type tags of C-layout variants: the conventional automation numbering.
#pragma once

#include <cstdint>

namespace tessil::platform {

using VariantTag = uint16_t;

namespace variant_tag {

inline constexpr VariantTag kEmpty = 0;
inline constexpr VariantTag kNull = 1;
inline constexpr VariantTag kInteger = 2;  // 16-bit signed
inline constexpr VariantTag kLong = 3;     // 32-bit signed
inline constexpr VariantTag kSingle = 4;
inline constexpr VariantTag kDouble = 5;
inline constexpr VariantTag kText = 8;
inline constexpr VariantTag kDispatch = 9;
inline constexpr VariantTag kError = 10;
inline constexpr VariantTag kBoolean = 11;  // 0 false, -1 true
inline constexpr VariantTag kVariant = 12;  // only with kByReference, or as a declared type
inline constexpr VariantTag kUnknown = 13;
/// Declared types only: no value (a member without a result).
inline constexpr VariantTag kVoid = 24;

/// Flags combined with a tag: an array of that element type, a pointer to the value.
inline constexpr VariantTag kArray = 0x2000;
inline constexpr VariantTag kByReference = 0x4000;
inline constexpr VariantTag kTypeMask = 0x0FFF;

}  // namespace variant_tag

}  // namespace tessil::platform
