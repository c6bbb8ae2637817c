// Host arrays: bounds, storage order and bounds-checked access.
#include "platform/runtime/bounded_array.h"

#include <gtest/gtest.h>

#include "platform/runtime/runtime_error.h"
#include "tests/support/error_of.h"

namespace tessil::platform {
namespace {

using testing::errorOf;

// The array spans 3 by 2 elements. Bounds are asked for by dimension number counted from 1, so
// lowerBound(2) is the 5 of the second pair.
TEST(DoubleArray, StoresTheFirstSubscriptFastest) {
  DoubleArray a({{0, 2}, {5, 6}});
  a.at({1, 5}) = 1;
  a.at({0, 6}) = 2;
  a.at({2, 6}) = 3;
  const auto e = a.elements();
  ASSERT_EQ(e.size(), 6u);
  EXPECT_EQ(e[1], 1);  // (1 - 0) + (5 - 5) * 3
  EXPECT_EQ(e[3], 2);  // (0 - 0) + (6 - 5) * 3
  // (2 - 0) + (6 - 5) * 3, the last of the six elements.
  EXPECT_EQ(e[5], 3);
  EXPECT_EQ(a.lowerBound(2), 5);
  EXPECT_EQ(a.upperBound(1), 2);
}

TEST(DoubleArray, EveryAccessOutsideItsShapeIsSubscriptOutOfRange) {
  // Neither lower bound is 0, and 40000 lies beyond a signed 16-bit subscript.
  const DoubleArray a({{-3, 1}, {1, 40000}});
  EXPECT_EQ(a.at({-3, 40000}), 0);
  EXPECT_EQ(errorOf([&] { a.at({-4, 1}); }), 9);
  EXPECT_EQ(errorOf([&] { a.at({2, 1}); }), 9);
  EXPECT_EQ(errorOf([&] { a.at({1, 40001}); }), 9);
  // Too few or too many subscripts give the same error as one out of range.
  EXPECT_EQ(errorOf([&] { a.at({1}); }), 9);
  EXPECT_EQ(errorOf([&] { a.at({1, 1, 1}); }), 9);
  EXPECT_EQ(errorOf([&] { a.upperBound(3); }), 9);
  EXPECT_EQ(errorOf([&] { a.lowerBound(0); }), 9);
  // A default-constructed array has no dimensions, so even dimension 1 is out of range.
  const DoubleArray unallocated;
  EXPECT_EQ(unallocated.dimensions(), 0);
  EXPECT_EQ(errorOf([&] { unallocated.upperBound(1); }), 9);
  EXPECT_EQ(errorOf([&] { unallocated.at({1, 1}); }), 9);
}

TEST(DoubleArray, TakesOverOrViewsElementsOfTheRightNumberOnly) {
  std::vector<double> elements{1, 2, 3, 4, 5, 6};
  const double* storage = elements.data();
  const DoubleArray taken({{1, 2}, {1, 3}}, std::move(elements));
  // The same address as before the move: the elements were taken over, not copied.
  EXPECT_EQ(taken.elements().data(), storage);
  EXPECT_EQ(taken.at({2, 3}), 6);

  std::vector<double> theirs{1, 2, 3, 4};
  DoubleArray view = DoubleArray::over({{0, 1}, {0, 1}}, theirs);
  theirs[3] = 40;
  EXPECT_EQ(view.at({1, 1}), 40);
  // Copying a view detaches it from the caller's storage, while moving it keeps the tie: the later
  // 400 shows in `moved` and not in `copy`.
  DoubleArray copy = view;
  theirs[3] = 400;
  EXPECT_EQ(copy.at({1, 1}), 40);
  const DoubleArray moved = std::move(view);
  EXPECT_EQ(moved.at({1, 1}), 400);

  EXPECT_EQ(errorOf([] { DoubleArray({{1, 2}}, std::vector<double>{1, 2, 3}); }), 9);
  EXPECT_EQ(errorOf([&] { DoubleArray::over({{1, 3}}, theirs); }), 9);
}

TEST(DoubleArray, RefusesShapesItCannotHold) {
  EXPECT_EQ(errorOf([] { DoubleArray({{1, 0}}); }), 9);
  // (2^31 - 1)^2 elements is a count that still fits 64 bits, but eight bytes for each do not.
  EXPECT_EQ(errorOf([] { DoubleArray({{1, 2147483647}, {1, 2147483647}}); }), 7);
  // One dimension of 2^32 elements, so its extent overflows 32 bits.
  EXPECT_EQ(errorOf([] { DoubleArray({{-2147483647 - 1, 2147483647}}); }), 7);
}

}  // namespace
}  // namespace tessil::platform
