// Multi-dimensional arrays of doubles with a lower and upper bound per dimension.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

namespace tessil::platform {

/// The bounds of one dimension, both inclusive.
struct ArrayBound {
  int32_t lower;
  int32_t upper;
  friend bool operator==(const ArrayBound&, const ArrayBound&) = default;
};

/// An array of doubles as a host declares it: any number of dimensions, each with its own
/// bounds, the first subscript varying fastest in storage. An array with no dimensions is
/// one that was never allocated. Every access is bounds-checked (error 9).
class DoubleArray {
 public:
  /// An array that is not allocated: no dimensions, no elements.
  DoubleArray() = default;

  /// Allocates an array of zeros. A dimension whose upper bound lies below its lower bound
  /// is error 9; more elements than memory can hold is error 7.
  explicit DoubleArray(std::vector<ArrayBound> bounds);

  /// An array with these bounds that takes over `elements` (in storage order) without
  /// copying them; error 9 when their number is not the one the bounds give.
  DoubleArray(std::vector<ArrayBound> bounds, std::vector<double> elements);

  /// An array with these bounds over elements it does not own, such as an argument's for
  /// the length of a call: they must outlive the array. A copy of it owns its elements.
  /// Error 9 when their number is not the one the bounds give.
  static DoubleArray over(std::vector<ArrayBound> bounds, std::span<double> elements);

  DoubleArray(const DoubleArray& other);
  DoubleArray& operator=(const DoubleArray& other);
  // Moving the owned elements keeps their storage, so the view moves with them.
  DoubleArray(DoubleArray&&) noexcept = default;
  DoubleArray& operator=(DoubleArray&&) noexcept = default;

  /// Number of dimensions; 0 for an array that was never allocated.
  int dimensions() const noexcept { return static_cast<int>(bounds_.size()); }

  /// Bounds of dimension `dimension`, counted from 1; error 9 where there is no such dimension.
  int32_t lowerBound(int dimension) const;
  int32_t upperBound(int dimension) const;
  const std::vector<ArrayBound>& bounds() const noexcept { return bounds_; }

  /// The element at the given subscripts, one per dimension; error 9 for a wrong number
  /// of subscripts or a subscript outside its dimension's bounds.
  double at(std::span<const int32_t> subscripts) const { return elements_[offsetOf(subscripts)]; }
  double& at(std::span<const int32_t> subscripts) { return elements_[offsetOf(subscripts)]; }
  double at(std::initializer_list<int32_t> subscripts) const {
    return at(std::span<const int32_t>(subscripts.begin(), subscripts.size()));
  }
  double& at(std::initializer_list<int32_t> subscripts) {
    return at(std::span<const int32_t>(subscripts.begin(), subscripts.size()));
  }

  /// All elements in storage order (first subscript fastest).
  std::span<const double> elements() const noexcept { return elements_; }
  std::span<double> elements() noexcept { return elements_; }

 private:
  // Inline, so that reading a table point by point costs no call per element.
  std::size_t offsetOf(std::span<const int32_t> subscripts) const {
    if (subscripts.size() != bounds_.size() || bounds_.empty()) [[unlikely]]
      raiseSubscriptOutOfRange();
    std::size_t offset = 0;
    std::size_t stride = 1;
    for (std::size_t d = 0; d < subscripts.size(); ++d) {
      const auto& bound = bounds_[d];
      const int32_t subscript = subscripts[d];
      if (subscript < bound.lower || subscript > bound.upper) [[unlikely]]
        raiseSubscriptOutOfRange();
      offset += static_cast<std::size_t>(static_cast<int64_t>(subscript) - bound.lower) * stride;
      stride *= static_cast<std::size_t>(static_cast<int64_t>(bound.upper) - bound.lower + 1);
    }
    return offset;
  }
  [[noreturn]] static void raiseSubscriptOutOfRange();

  std::vector<ArrayBound> bounds_;
  // The elements this array owns; empty when it is a view of someone else's.
  std::vector<double> owned_;
  // The elements in storage order: owned_, or those of the view.
  std::span<double> elements_;
};

}  // namespace tessil::platform
