// Arrays of doubles with per-dimension bounds, laid out as plain data for a library boundary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "tessil/component/variant_tag.h"

namespace tessil::platform {

/// One dimension: its number of elements and the subscript of its first one.
struct ArrayDimension {
  uint32_t elementCount;
  int32_t lowerBound;
};

/// An automation array. Its elements are of `elementTag` (only kDouble is made here), the
/// first subscript varying fastest; `dimensions` holds one entry per dimension, dimension 1
/// first. Header, dimensions and elements come from one C allocation, so any library may
/// destroy an array another made.
struct ArrayValue {
  uint16_t dimensionCount;
  VariantTag elementTag;
  uint32_t elementSize;
  uint32_t lockCount;
  uint32_t reserved;
  void* data;
  ArrayDimension* dimensions;
};

/// Number of elements of all dimensions together; SIZE_MAX when it cannot be represented.
inline std::size_t arrayElementCount(const ArrayValue& array) noexcept {
  std::size_t count = 1;
  bool beyond = false;
  for (uint16_t d = 0; d < array.dimensionCount; ++d) {
    const std::size_t extent = array.dimensions[d].elementCount;
    // A dimension without elements empties the array, whatever the others multiply to.
    if (extent == 0) return 0;
    if (count > SIZE_MAX / extent)
      beyond = true;
    else
      count *= extent;
  }
  return beyond ? SIZE_MAX : count;
}

/// A new array of doubles, all zero; null when memory runs out or the size is too large.
inline ArrayValue* createDoubleArray(const ArrayDimension* dimensions, uint16_t dimensionCount) noexcept {
  ArrayValue probe{
      dimensionCount, variant_tag::kDouble, sizeof(double), 0, 0, nullptr, const_cast<ArrayDimension*>(dimensions)};
  const std::size_t elements = arrayElementCount(probe);
  const std::size_t head = sizeof(ArrayValue) + std::size_t{dimensionCount} * sizeof(ArrayDimension);
  const std::size_t headAligned = (head + alignof(double) - 1) / alignof(double) * alignof(double);
  if (elements == SIZE_MAX || elements > (SIZE_MAX - headAligned) / sizeof(double)) return nullptr;
  auto* block = static_cast<unsigned char*>(std::calloc(1, headAligned + elements * sizeof(double)));
  if (block == nullptr) return nullptr;
  auto* array = reinterpret_cast<ArrayValue*>(block);
  *array = probe;
  array->dimensions = reinterpret_cast<ArrayDimension*>(block + sizeof(ArrayValue));
  if (dimensionCount != 0) std::memcpy(array->dimensions, dimensions, dimensionCount * sizeof(ArrayDimension));
  array->data = block + headAligned;
  return array;
}

/// Frees an array made by createDoubleArray; null is ignored.
inline void destroyArray(ArrayValue* array) noexcept { std::free(array); }

}  // namespace tessil::platform
