// The records a run of one pixel column keeps: first, last, lowest, highest (and the x ends).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace tessil::plot {

/// Between the first and the last record of a run of consecutive records that fall in the
/// same pixel column, every segment a renderer draws lies in that one column, where the
/// segments cover exactly the pixels from the lowest y to the highest; the segments from
/// one run to the next join the same two records whatever is dropped inside the runs. So a
/// run needs only its first, its last, its first lowest and its first highest y, each once
/// and in their own order, and the records with the lowest and the highest x where the
/// draw searches the x extents. A record with no column (one the draw fails on) is kept as
/// it is and ends the run before it.
template <typename Row>
class RunReduction {
 public:
  /// `keepXEnds`: keep the records with the lowest and the highest x of each run too.
  explicit RunReduction(bool keepXEnds) : keepXEnds_(keepXEnds) {}

  /// The next record, with its column, x and y; `emit(row)` receives each record kept.
  template <typename Emit>
  void add(const Row& row, std::optional<double> column, double x, double y, Emit&& emit) {
    const uint64_t order = count_++;
    if (!column) {
      end(emit);
      emit(row);
      return;
    }
    if (runColumn_ != column) {
      end(emit);
      runColumn_ = column;
      for (Candidate* c : candidates()) c->take(row, order, x, y);
      return;
    }
    // Each candidate takes the record from the arguments, not from last_ just written:
    // copying a candidate straight after its stores stalls the copy on them.
    last_.take(row, order, x, y);
    if (y < lowest_.y) lowest_.take(row, order, x, y);
    if (y > highest_.y) highest_.take(row, order, x, y);
    if (keepXEnds_ && x < leftmost_.x) leftmost_.take(row, order, x, y);
    if (keepXEnds_ && x > rightmost_.x) rightmost_.take(row, order, x, y);
  }

  /// Ends the run in hand, emitting what it keeps.
  template <typename Emit>
  void end(Emit&& emit) {
    if (!runColumn_) return;
    runColumn_.reset();
    std::array<Candidate*, 6> kept = candidates();
    const std::size_t used = keepXEnds_ ? 6 : 4;
    std::sort(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(used),
              [](const Candidate* a, const Candidate* b) { return a->order < b->order; });
    for (std::size_t i = 0; i < used; ++i)
      if (i == 0 || kept[i]->order != kept[i - 1]->order) emit(kept[i]->row);
  }

 private:
  struct Candidate {
    Row row{};
    uint64_t order = 0;
    double x = 0;
    double y = 0;

    // Assigned in place, so a row that holds its values on the heap reuses their storage
    // from record to record.
    void take(const Row& from, uint64_t at, double atX, double atY) {
      row = from;
      order = at;
      x = atX;
      y = atY;
    }
  };

  std::array<Candidate*, 6> candidates() { return {&first_, &lowest_, &highest_, &last_, &leftmost_, &rightmost_}; }

  bool keepXEnds_;
  uint64_t count_ = 0;
  std::optional<double> runColumn_;
  Candidate first_, last_, lowest_, highest_, leftmost_, rightmost_;
};

}  // namespace tessil::plot
