// Breaks, removal and reading from a given segment of the packed segment list.
#include "platform/elements/drawn_segments.h"

#include <algorithm>
#include <limits>
#include <new>

#include "platform/elements/unwritten_room.h"

namespace tessil::platform {

DrawnSegments::Iterator::Iterator(const DrawnSegments& list, std::size_t at) noexcept
    : ends_(list.ends_.get()), i_(at), breaksEnd_(list.breaks_.data() + list.breaks_.size()) {
  if (at >= list.size()) return;
  const Break& owner = *list.ownerOf(at);
  color_ = owner.color;
  start_ = owner.at == at ? owner.start : ends_[at - 1];
  next_ = &owner + 1;
  breakAt_ = next_ != breaksEnd_ ? next_->at : kNever;
}

const DrawnSegments::Break* DrawnSegments::ownerOf(std::size_t at) const noexcept {
  const auto after = std::upper_bound(breaks_.begin(), breaks_.end(), at,
                                      [](std::size_t index, const Break& b) { return index < b.at; });
  return &*(after - 1);
}

void DrawnSegments::addBreak(const DrawnSegment& segment) {
  // Room first, then the break: either may fail, and then nothing is added.
  if (count_ == capacity_) growUnwritten(ends_, count_, capacity_, doubledRoom(capacity_));
  if (!chainsOn(segment)) breaks_.push_back({count_, {segment.x1, segment.y1}, segment.color});
  ends_[count_++] = {segment.x2, segment.y2};
  lastEnd_ = bits({segment.x2, segment.y2});
  lastColor_ = packed(segment.color);
}

void DrawnSegments::removeLast() noexcept {
  if (count_ == 0) return;
  --count_;
  if (breaks_.back().at == count_) breaks_.pop_back();
  rememberLast();
}

void DrawnSegments::rememberLast() noexcept {
  if (count_ == 0) {
    lastEnd_ = 0;
    lastColor_ = kNoColor;
    return;
  }
  lastEnd_ = bits(ends_[count_ - 1]);
  lastColor_ = packed(breaks_.back().color);
}

void DrawnSegments::reserve(std::size_t count) {
  // A count beyond any allocation is as much room as cannot be had.
  if (count > std::numeric_limits<std::size_t>::max() / sizeof(End) - count_) throw std::bad_alloc();
  growUnwritten(ends_, count_, capacity_, count_ + count);
}

void DrawnSegments::clear() noexcept {
  count_ = 0;
  breaks_.clear();
  rememberLast();
}

}  // namespace tessil::platform
