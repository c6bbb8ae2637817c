// Breaks, removal and reading from a given segment of the packed segment list.
#include "platform/elements/drawn_segments.h"

#include <algorithm>

namespace tessil::platform {

DrawnSegments::Iterator::Iterator(const DrawnSegments& list, std::size_t at) noexcept
    : ends_(list.ends_.data()), i_(at), breaksEnd_(list.breaks_.data() + list.breaks_.size()) {
  if (at >= list.size()) return;
  // The break that segment `at` belongs to: the last one at or before it. The first
  // segment is always a break, so there is one.
  const auto after = std::upper_bound(list.breaks_.begin(), list.breaks_.end(), at,
                                      [](std::size_t index, const Break& b) { return index < b.at; });
  const Break& owner = *(after - 1);
  color_ = owner.color;
  start_ = owner.at == at ? owner.start : ends_[at - 1];
  next_ = list.breaks_.data() + (after - list.breaks_.begin());
  breakAt_ = next_ != breaksEnd_ ? next_->at : kNever;
}

void DrawnSegments::addBreak(const DrawnSegment& segment) {
  // The end goes in first: vector's push_back adds nothing when it fails, and when the
  // break cannot follow, the end is taken back.
  const bool chained = chainsOn(segment);
  ends_.push_back({segment.x2, segment.y2});
  if (!chained) {
    try {
      breaks_.push_back({ends_.size() - 1, {segment.x1, segment.y1}, segment.color});
    } catch (...) {
      ends_.pop_back();
      throw;
    }
  }
  lastEnd_ = bits({segment.x2, segment.y2});
  lastColor_ = packed(segment.color);
}

void DrawnSegments::removeLast() noexcept {
  if (ends_.empty()) return;
  ends_.pop_back();
  if (breaks_.back().at == ends_.size()) breaks_.pop_back();
  rememberLast();
}

void DrawnSegments::rememberLast() noexcept {
  if (ends_.empty()) {
    lastEnd_ = 0;
    lastColor_ = kNoColor;
    return;
  }
  lastEnd_ = bits(ends_.back());
  lastColor_ = packed(breaks_.back().color);
}

void DrawnSegments::reserve(std::size_t count) { ends_.reserve(ends_.size() + count); }

void DrawnSegments::clear() noexcept {
  ends_.clear();
  breaks_.clear();
  rememberLast();
}

}  // namespace tessil::platform
