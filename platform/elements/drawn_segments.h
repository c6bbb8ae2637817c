// The segments drawn on a surface, in drawing order, kept packed: a chained segment as its far end.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "platform/runtime/color.h"

namespace tessil::platform {

/// A segment as the surface was asked to draw it: its ends in the surface's scale units
/// (twips, origin top left, y downward) and the colour it was drawn in.
struct DrawnSegment {
  float x1;
  float y1;
  float x2;
  float y2;
  Rgb color;
  friend bool operator==(const DrawnSegment&, const DrawnSegment&) = default;
};

/// Segments in drawing order. A segment that starts where the one before ended, bit for bit,
/// in its colour (a polyline's next) is kept as its far end only, 8 bytes; any other (the
/// first, a jump, a change of colour) as a break that also holds its start and colour. A
/// curve of n points so takes 8n bytes rather than 20n. Read back, every segment comes out
/// as it was added.
class DrawnSegments {
 public:
  /// A point of a segment: where it ends, or where a chain starts.
  struct End {
    float x;
    float y;
  };

 private:
  // A segment that does not chain on: the index of the segment, its start and its colour.
  struct Break {
    std::size_t at;
    End start;
    Rgb color;
  };

 public:
  /// Reads the segments in order, each as a DrawnSegment value.
  class Iterator {
   public:
    // Read more than once, but each segment is made as it is read: a forward iterator to
    // C++20's ranges, an input iterator to the older algorithms, which want a reference.
    using iterator_concept = std::forward_iterator_tag;
    using iterator_category = std::input_iterator_tag;
    using value_type = DrawnSegment;
    using difference_type = std::ptrdiff_t;
    using reference = DrawnSegment;
    using pointer = void;

    Iterator() = default;
    DrawnSegment operator*() const noexcept { return {start_.x, start_.y, ends_[i_].x, ends_[i_].y, color_}; }
    Iterator& operator++() noexcept {
      start_ = ends_[i_];
      if (++i_ == breakAt_) [[unlikely]]
        takeBreak();
      return *this;
    }
    Iterator operator++(int) noexcept {
      Iterator before = *this;
      ++*this;
      return before;
    }
    /// Iterators of one list are equal when they stand on the same segment.
    friend bool operator==(const Iterator& a, const Iterator& b) noexcept { return a.i_ == b.i_; }

   private:
    friend class DrawnSegments;
    // Stands on segment `at` of `list`, or past the end when there is none.
    Iterator(const DrawnSegments& list, std::size_t at) noexcept;
    void takeBreak() noexcept {
      start_ = next_->start;
      color_ = next_->color;
      ++next_;
      breakAt_ = next_ != breaksEnd_ ? next_->at : kNever;
    }
    static constexpr std::size_t kNever = std::numeric_limits<std::size_t>::max();

    const End* ends_ = nullptr;
    std::size_t i_ = 0;
    // The index of the next break, and the break itself; kNever past the last.
    std::size_t breakAt_ = kNever;
    const Break* next_ = nullptr;
    const Break* breaksEnd_ = nullptr;
    End start_{};
    Rgb color_{};
  };

  /// The segments of a list from one of them to the last there was when the view was made,
  /// read in order. Valid while the list is not changed.
  class View {
   public:
    View() = default;
    /// The whole list.
    View(const DrawnSegments& list) noexcept : View(list, 0) {}  // implicit: a list is a view of itself
    std::size_t size() const noexcept { return last_ - first_; }
    bool empty() const noexcept { return last_ == first_; }
    Iterator begin() const noexcept { return list_ ? Iterator(*list_, first_) : Iterator(); }
    Iterator end() const noexcept { return list_ ? Iterator(*list_, last_) : Iterator(); }
    /// Calls `visit(start, color, ends)` for each chain in order: segments of one colour,
    /// the first from `start`, each next one from where the one before ended, to `ends` in
    /// turn. The segments come as iterating gives them; a loop over each chain's ends is
    /// one a compiler keeps as tight as a loop over an array of segments. A change of colour
    /// always starts a new chain.
    template <typename Visit>
    void forEachChain(Visit&& visit) const {
      if (empty()) return;
      const End* const ends = list_->ends_.get();
      const Break* const breaksEnd = list_->breaks_.data() + list_->breaks_.size();
      const Break* owner = list_->ownerOf(first_);
      std::size_t i = first_;
      End start = owner->at == i ? owner->start : ends[i - 1];
      for (;;) {
        const Break* const next = owner + 1;
        const std::size_t chainEnd = next != breaksEnd && next->at < last_ ? next->at : last_;
        visit(start, owner->color, std::span<const End>(ends + i, chainEnd - i));
        if (chainEnd == last_) return;
        i = chainEnd;
        owner = next;
        start = owner->start;
      }
    }

   private:
    friend class DrawnSegments;
    View(const DrawnSegments& list, std::size_t first) noexcept
        : list_(&list), first_(first < list.size() ? first : list.size()), last_(list.size()) {}
    const DrawnSegments* list_ = nullptr;
    std::size_t first_ = 0;
    std::size_t last_ = 0;
  };

  std::size_t size() const noexcept { return count_; }
  bool empty() const noexcept { return count_ == 0; }
  Iterator begin() const noexcept { return Iterator(*this, 0); }
  Iterator end() const noexcept { return Iterator(*this, size()); }
  /// The segments from index `first` on (none when `first` is past the last), found without
  /// reading those before it.
  View from(std::size_t first) const noexcept { return View(*this, first); }

  /// Adds a segment after the others; `std::bad_alloc`, and nothing added, when there is no
  /// room for it.
  void add(const DrawnSegment& segment) {
    if (chainsOn(segment) && count_ < capacity_) [[likely]] {
      ends_[count_++] = {segment.x2, segment.y2};
      lastEnd_ = bits({segment.x2, segment.y2});
      return;
    }
    addBreak(segment);
  }
  /// Takes back the last segment added, as if it had never been.
  void removeLast() noexcept;
  /// Makes room for `count` more chained segments; `std::bad_alloc` when it cannot be had.
  void reserve(std::size_t count);
  /// Forgets every segment.
  void clear() noexcept;

 private:
  static uint64_t bits(End end) noexcept { return std::bit_cast<uint64_t>(end); }
  static uint32_t packed(Rgb color) noexcept {
    return uint32_t{color.red} | uint32_t{color.green} << 8 | uint32_t{color.blue} << 16;
  }
  // No colour's packed value: no segment chains on from an empty list.
  static constexpr uint32_t kNoColor = ~uint32_t{0};
  bool chainsOn(const DrawnSegment& segment) const noexcept {
    return bits({segment.x1, segment.y1}) == lastEnd_ && packed(segment.color) == lastColor_;
  }
  // The break whose chain holds segment `at`, which is less than the count: the last break
  // at or before it. The first segment is always a break, so there is one.
  const Break* ownerOf(std::size_t at) const noexcept;
  // Adds a segment that does not chain on, or one that needs more room.
  void addBreak(const DrawnSegment& segment);
  // Where the last segment ends and its colour, for the next one to be compared with.
  void rememberLast() noexcept;

  // Every segment's far end, `count_` of them in room for `capacity_`, grown by
  // growUnwritten: the room past them is not written until an end is.
  std::unique_ptr<End[]> ends_;
  std::size_t count_ = 0;
  std::size_t capacity_ = 0;
  std::vector<Break> breaks_;  // in order; the first segment's is first
  uint64_t lastEnd_ = 0;
  uint32_t lastColor_ = kNoColor;
};

}  // namespace tessil::platform
