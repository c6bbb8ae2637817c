// Segment lists built from and read back into plain vectors, for tests that compare them.
#pragma once

#include <span>
#include <vector>

#include "platform/elements/drawn_segments.h"

namespace tessil::testing {

/// A list holding `segments` in their order.
inline platform::DrawnSegments segmentList(const std::vector<platform::DrawnSegment>& segments) {
  platform::DrawnSegments list;
  for (const platform::DrawnSegment& segment : segments) list.add(segment);
  return list;
}

/// What a list or a view of one reads back, in order.
inline std::vector<platform::DrawnSegment> segmentsOf(platform::DrawnSegments::View view) {
  return {view.begin(), view.end()};
}

/// What a list or a view of one reads back chain by chain, as segments in order.
inline std::vector<platform::DrawnSegment> chainedSegmentsOf(platform::DrawnSegments::View view) {
  std::vector<platform::DrawnSegment> out;
  view.forEachChain(
      [&](platform::DrawnSegments::End from, platform::Rgb color, std::span<const platform::DrawnSegments::End> ends) {
        for (const platform::DrawnSegments::End& to : ends) {
          out.push_back({from.x, from.y, to.x, to.y, color});
          from = to;
        }
      });
  return out;
}

}  // namespace tessil::testing
