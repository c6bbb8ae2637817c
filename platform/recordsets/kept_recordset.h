// A recordset that reads its source once and replays the rows it kept on every later pass.
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/recordsets/kept_records.h"
#include "platform/recordsets/recordset.h"
#include "platform/runtime/runtime_error.h"

namespace tessil::platform {

/// The most records a draw reads: the control counts them in a 16-bit integer.
inline constexpr std::size_t kMostDrawnRecords = 32767;

/// How much of its source a recordset keeps, so that no query can make it grow without
/// bound: the rows past the most a draw reads are never read, a field too long to be a
/// number is refused, and so is a result whose kept rows would pass a memory budget.
struct RecordLimits {
  /// The most records; reading one more raises error 6 naming the limit.
  std::size_t mostRecords = kMostDrawnRecords;
  /// The most bytes of one text or blob field that is read (error 6 naming the field).
  std::size_t mostFieldBytes = std::size_t{1} << 16;
  /// The most memory the kept rows may take (error 7 naming the budget).
  std::size_t mostKeptBytes = std::size_t{256} << 20;
  /// Given the fields' names, the ordinals of those a draw reads: the others are neither
  /// read nor kept, and read as Null. Empty: every field is kept.
  std::function<std::vector<int16_t>(const std::vector<std::string>&)> drawnFields;
};

/// Rows are read from the source only as the moves first need them, so the first pass
/// meets the source's errors where a streaming read would; every row read is kept, and
/// later passes, a move back to the first record or to the last, read no more. A failure of
/// the source ends the move that met it, leaves the recordset past its end, and is raised
/// again by any later move that needs a row not yet read.
class KeptRecordset : public Recordset {
 public:
  void moveFirst() override;
  void moveLast(int32_t options = 0) override;
  void moveNext() override;
  bool eof() const override { return pastEnd_; }

  /// The rows read so far.
  const KeptRecords& keptRecords() const noexcept { return records_; }
  /// Every row, once the source has given its last; none before.
  const KeptRecords* allRows() const noexcept { return complete_ ? &records_ : nullptr; }
  /// The current row of keptRecords, or its size when past the end.
  std::size_t currentRow() const noexcept { return pastEnd_ ? records_.size() : position_; }
  /// Stands on row `row` of keptRecords, or past the end for its size, as moves would leave
  /// the recordset there.
  void standOn(std::size_t row) noexcept {
    position_ = row;
    pastEnd_ = row >= records_.size();
  }

 protected:
  /// Reads one or more rows of the source into `records_`; false when the source has no
  /// more. Raises for a failing source.
  virtual bool readMore() = 0;
  /// Stands on the first record (reading it), or past the end when there is none.
  void start();
  /// Says that `records_` already holds every row: readMore is not called again.
  void finishReading() noexcept { complete_ = true; }
  /// Sets the limits that checkKept holds the records to; `names` are the fields' names,
  /// from which the fields read are chosen.
  void limitTo(const RecordLimits& limits, const std::vector<std::string>& names);
  /// True when field `ordinal` is read; false for a field the draw does not read.
  bool readsField(int16_t ordinal) const noexcept {
    return readAll_ || (ordinal >= 0 && static_cast<std::size_t>(ordinal) < reads_.size() &&
                        reads_[static_cast<std::size_t>(ordinal)]);
  }
  /// Raises error 6 for a text or blob of `bytes` bytes in field `ordinal` past the limit.
  void checkFieldBytes(std::size_t bytes, int16_t ordinal) const;
  /// After a row was appended: error 6 once there are more records than the limit, error 7
  /// once they take more memory than it allows.
  void checkKept() const;
  /// Rows to read before the next checkKept can fail on their count: readMore reads no more.
  std::size_t rowsBeforeLimit() const noexcept {
    if (records_.size() > limits_.mostRecords) return 0;
    const std::size_t left = limits_.mostRecords - records_.size();
    return left == std::numeric_limits<std::size_t>::max() ? left : left + 1;
  }

  int16_t fieldCount() const override { return records_.fieldCount(); }
  Variant currentValue(int16_t ordinal) const override;
  bool currentNumber(int16_t ordinal, double& number) const override;

  KeptRecords records_;

 private:
  /// True when row `row` exists, reading until it is kept or the source ends.
  bool reach(std::size_t row);

  RecordLimits limits_;
  std::vector<bool> reads_;
  bool readAll_ = true;
  std::size_t position_ = 0;
  bool pastEnd_ = true;
  bool complete_ = false;
  std::optional<RuntimeError> failure_;
};

}  // namespace tessil::platform
