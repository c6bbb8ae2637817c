// The packed segment list reads back every segment as it was added, from the first or any other.
#include "platform/elements/drawn_segments.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/segment_lists.h"

namespace tessil::platform {
namespace {

using testing::chainedSegmentsOf;
using testing::segmentList;
using testing::segmentsOf;

constexpr Rgb kInk{0, 0, 0}, kRed{255, 0, 0};

// Segments as their bits: 0 and -0 compare equal as floats, but a picture may tell them apart.
std::vector<std::string> bitsOf(const std::vector<DrawnSegment>& segments) {
  std::vector<std::string> out;
  for (const DrawnSegment& s : segments) {
    std::string text;
    for (const float v : {s.x1, s.y1, s.x2, s.y2}) text += std::to_string(std::bit_cast<uint32_t>(v)) + " ";
    text += std::to_string(s.color.red) + "," + std::to_string(s.color.green) + "," + std::to_string(s.color.blue);
    out.push_back(text);
  }
  return out;
}

std::vector<DrawnSegment> suffix(const std::vector<DrawnSegment>& segments, std::size_t first) {
  return {segments.begin() + static_cast<std::ptrdiff_t>(first), segments.end()};
}

struct Case {
  const char* name;
  std::vector<DrawnSegment> segments;
};

const std::vector<Case>& cases() {
  static const std::vector<Case> all{
      {"one segment", {{1, 2, 3, 4, kInk}}},
      {"a chain", {{0, 0, 10, 5, kInk}, {10, 5, 20, -3, kInk}, {20, -3, 20, -3, kInk}, {20, -3, 0, 0, kInk}}},
      {"a jump starts a new chain",
       {{0, 0, 10, 5, kInk}, {10, 5, 20, 5, kInk}, {30, 5, 40, 5, kInk}, {40, 5, 50, 0, kInk}}},
      {"a new colour at the same point starts a new chain",
       {{0, 0, 10, 5, kInk}, {10, 5, 20, 5, kRed}, {20, 5, 30, 0, kRed}, {30, 0, 40, 0, kInk}}},
      {"a start equal to the last end but for the sign of zero",
       {{5, 5, 0.0f, 7, kInk}, {-0.0f, 7, 3, 3, kInk}, {3, 3, -0.0f, -0.0f, kInk}, {0.0f, 0.0f, 1, 1, kInk}}},
      {"every segment a break",
       {{0, 0, 1, 1, kInk}, {2, 2, 3, 3, kInk}, {3, 3, 4, 4, kRed}, {5, 5, 6, 6, kRed}, {6, 6, 7, 7, kInk}}},
      {"a break after a long chain, then back to the old end",
       {{0, 0, 1, 0, kInk},
        {1, 0, 2, 0, kInk},
        {2, 0, 3, 0, kInk},
        {3, 0, 4, 0, kInk},
        {9, 9, 8, 8, kInk},
        {4, 0, 5, 0, kInk}}},
  };
  return all;
}

TEST(DrawnSegments, ReadBackEverySegmentAsAddedFromAnyOfThemOneByOneOrChainByChain) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const DrawnSegments list = segmentList(c.segments);
    ASSERT_EQ(list.size(), c.segments.size());
    EXPECT_EQ(bitsOf(segmentsOf(list)), bitsOf(c.segments));
    // From each segment, at a break or inside a chain, and from the end and past it.
    for (std::size_t first = 0; first <= c.segments.size() + 1; ++first) {
      SCOPED_TRACE(first);
      const DrawnSegments::View view = list.from(first);
      const auto expected = suffix(c.segments, std::min(first, c.segments.size()));
      EXPECT_EQ(view.size(), expected.size());
      EXPECT_EQ(bitsOf(segmentsOf(view)), bitsOf(expected));
      EXPECT_EQ(bitsOf(chainedSegmentsOf(view)), bitsOf(expected));
    }
  }
}

TEST(DrawnSegments, TakingBackTheLastLeavesTheListAsIfItHadNeverBeenAdded) {
  // Taken back to every length, then added on again: each segment added after a removal
  // is compared with what the list then ends with, as it would have been at first.
  for (const Case& c : cases()) {
    for (std::size_t kept = 0; kept < c.segments.size(); ++kept) {
      SCOPED_TRACE(std::string(c.name) + ", kept " + std::to_string(kept));
      DrawnSegments list = segmentList(c.segments);
      while (list.size() > kept) list.removeLast();
      EXPECT_EQ(bitsOf(segmentsOf(list)),
                bitsOf(std::vector<DrawnSegment>(c.segments.begin(), c.segments.begin() + kept)));
      // A segment of another colour from the end that is left must not take that colour.
      if (kept > 0) {
        const DrawnSegment& last = c.segments[kept - 1];
        const DrawnSegment other{last.x2, last.y2, 1, 1, last.color == kRed ? kInk : kRed};
        list.add(other);
        EXPECT_EQ(bitsOf(segmentsOf(list.from(kept))), bitsOf({other}));
        list.removeLast();
      }
      for (std::size_t i = kept; i < c.segments.size(); ++i) list.add(c.segments[i]);
      EXPECT_EQ(bitsOf(segmentsOf(list)), bitsOf(c.segments));
    }
  }
}

TEST(DrawnSegments, AClearForgetsEverySegmentAndTheEndTheNextWouldChainOn) {
  DrawnSegments list = segmentList({{0, 0, 4, 4, kInk}, {4, 4, 8, 0, kInk}});
  list.reserve(1000);
  list.clear();
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(list.from(0).empty());
  EXPECT_EQ(list.begin(), list.end());
  list.add({8, 0, 9, 9, kInk});
  EXPECT_EQ(segmentsOf(list), (std::vector<DrawnSegment>{{8, 0, 9, 9, kInk}}));
  list.removeLast();
  EXPECT_TRUE(list.empty());
  list.add({8, 0, 1, 1, kRed});
  EXPECT_EQ(segmentsOf(list), (std::vector<DrawnSegment>{{8, 0, 1, 1, kRed}}));
  // A view of no list, as an empty scene holds, reads nothing either.
  const DrawnSegments::View none;
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(none.begin(), none.end());
}

}  // namespace
}  // namespace tessil::platform
