// The counted loop of the drawing code: a counter stepped from a first to a last value.
#pragma once

#include <concepts>

namespace tessil::plot {

/// Calls body(i) for i = first, first + 1, ..., last, in that order; not at all when first
/// lies above last. Both ends are read once, when the loop starts. The counter is never
/// stepped past its last value, so a loop that ends at the largest value of its type (32 767
/// for a 16-bit counter) ends normally instead of overflowing.
template <std::integral Counter, typename Body>
void forEachCount(Counter first, Counter last, Body&& body) {
  if (first > last) return;
  for (Counter i = first;; ++i) {
    body(i);
    if (i == last) return;
  }
}

}  // namespace tessil::plot
