// Allocation and bounds-checked addressing of host arrays.
#include "platform/runtime/bounded_array.h"

#include <limits>
#include <new>
#include <utility>

#include "platform/runtime/runtime_error.h"

namespace tessil::platform {

namespace {

// The runtime refuses arrays beyond 1 GiB of elements rather than let the system
// overcommit memory that a later write would find missing.
constexpr std::size_t kMaxElements = std::size_t{1} << 27;

// The number of elements the bounds give: error 9 for a dimension with its bounds the
// wrong way round, 7 for more than the runtime allows.
std::size_t elementCount(const std::vector<ArrayBound>& bounds) {
  std::size_t count = bounds.empty() ? 0 : 1;
  for (const auto& bound : bounds) {
    if (bound.upper < bound.lower) raiseError(ErrorNumber::SubscriptOutOfRange);
    const auto extent = static_cast<std::size_t>(static_cast<int64_t>(bound.upper) - bound.lower + 1);
    if (extent > kMaxElements / count) raiseError(ErrorNumber::OutOfMemory);
    count *= extent;
  }
  return count;
}

}  // namespace

DoubleArray::DoubleArray(std::vector<ArrayBound> bounds) : bounds_(std::move(bounds)) {
  const std::size_t count = elementCount(bounds_);
  try {
    owned_.assign(count, 0.0);
  } catch (const std::bad_alloc&) {
    raiseError(ErrorNumber::OutOfMemory);
  }
  elements_ = owned_;
}

DoubleArray::DoubleArray(std::vector<ArrayBound> bounds, std::vector<double> elements)
    : bounds_(std::move(bounds)), owned_(std::move(elements)), elements_(owned_) {
  if (elementCount(bounds_) != owned_.size()) raiseError(ErrorNumber::SubscriptOutOfRange);
}

DoubleArray DoubleArray::over(std::vector<ArrayBound> bounds, std::span<double> elements) {
  DoubleArray view;
  if (elementCount(bounds) != elements.size()) raiseError(ErrorNumber::SubscriptOutOfRange);
  view.bounds_ = std::move(bounds);
  view.elements_ = elements;
  return view;
}

DoubleArray::DoubleArray(const DoubleArray& other)
    : bounds_(other.bounds_), owned_(other.elements_.begin(), other.elements_.end()), elements_(owned_) {}

DoubleArray& DoubleArray::operator=(const DoubleArray& other) {
  if (this != &other) {
    bounds_ = other.bounds_;
    owned_.assign(other.elements_.begin(), other.elements_.end());
    elements_ = owned_;
  }
  return *this;
}

int32_t DoubleArray::lowerBound(int dimension) const {
  if (dimension < 1 || dimension > dimensions()) raiseError(ErrorNumber::SubscriptOutOfRange);
  return bounds_[static_cast<std::size_t>(dimension - 1)].lower;
}

int32_t DoubleArray::upperBound(int dimension) const {
  if (dimension < 1 || dimension > dimensions()) raiseError(ErrorNumber::SubscriptOutOfRange);
  return bounds_[static_cast<std::size_t>(dimension - 1)].upper;
}

void DoubleArray::raiseSubscriptOutOfRange() { raiseError(ErrorNumber::SubscriptOutOfRange); }

}  // namespace tessil::platform
