// Allocation and bounds-checked addressing of host arrays.
#include "platform/bounded_array.h"

#include <limits>
#include <new>
#include <utility>

#include "platform/runtime_error.h"

namespace tessil::platform {

namespace {

// The runtime refuses arrays beyond 1 GiB of elements rather than let the system
// overcommit memory that a later write would find missing.
constexpr std::size_t kMaxElements = std::size_t{1} << 27;

}  // namespace

// Validates each dimension and zero-fills the storage. An upper bound below its lower one is
// refused, so a dimension has at least one element.
DoubleArray::DoubleArray(std::vector<ArrayBound> bounds) : bounds_(std::move(bounds)) {
  // Starts at 1 as the neutral factor and never drops to 0 in the loop, since each extent is at
  // least 1; the division by count below relies on that.
  std::size_t count = bounds_.empty() ? 0 : 1;
  for (const auto& bound : bounds_) {
    if (bound.upper < bound.lower) raiseError(ErrorNumber::SubscriptOutOfRange);
    const auto extent = static_cast<std::size_t>(static_cast<int64_t>(bound.upper) - bound.lower + 1);
    // Dividing the limit keeps the product from wrapping. With two dimensions of 10000, count is
    // 100000000 and 134217728 / count is 1, so a third dimension of 2 raises OutOfMemory.
    if (extent > kMaxElements / count) raiseError(ErrorNumber::OutOfMemory);
    count *= extent;
  }
  try {
    elements_.assign(count, 0.0);
  } catch (const std::bad_alloc&) {
    raiseError(ErrorNumber::OutOfMemory);
  }
}

// Dimensions are numbered from 1, while bounds_ is indexed from 0.
int32_t DoubleArray::lowerBound(int dimension) const {
  if (dimension < 1 || dimension > dimensions()) raiseError(ErrorNumber::SubscriptOutOfRange);
  return bounds_[static_cast<std::size_t>(dimension - 1)].lower;
}

int32_t DoubleArray::upperBound(int dimension) const {
  if (dimension < 1 || dimension > dimensions()) raiseError(ErrorNumber::SubscriptOutOfRange);
  return bounds_[static_cast<std::size_t>(dimension - 1)].upper;
}

// The first subscript varies fastest. With bounds 1..3 and 0..4, subscripts (2, 3) give (2 - 1) *
// 1 + (3 - 0) * 3 = 10.
std::size_t DoubleArray::offsetOf(std::span<const int32_t> subscripts) const {
  // An array without dimensions has no element, so even an empty subscript list must fail here
  // rather than yield offset 0.
  if (subscripts.size() != bounds_.size() || bounds_.empty())
    raiseError(ErrorNumber::SubscriptOutOfRange);
  std::size_t offset = 0;
  std::size_t stride = 1;
  for (std::size_t d = 0; d < bounds_.size(); ++d) {
    const auto& bound = bounds_[d];
    const int32_t subscript = subscripts[d];
    if (subscript < bound.lower || subscript > bound.upper)
      raiseError(ErrorNumber::SubscriptOutOfRange);
    offset += static_cast<std::size_t>(static_cast<int64_t>(subscript) - bound.lower) * stride;
    stride *= static_cast<std::size_t>(static_cast<int64_t>(bound.upper) - bound.lower + 1);
  }
  return offset;
}

double DoubleArray::at(std::span<const int32_t> subscripts) const {
  return elements_[offsetOf(subscripts)];
}

double& DoubleArray::at(std::span<const int32_t> subscripts) {
  return elements_[offsetOf(subscripts)];
}

}  // namespace tessil::platform
