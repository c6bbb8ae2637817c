// A recordset that reads its source once and replays the rows it kept on every later pass.
#pragma once

#include <cstddef>
#include <optional>

#include "platform/recordsets/kept_records.h"
#include "platform/recordsets/recordset.h"
#include "platform/runtime/runtime_error.h"

namespace tessil::platform {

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

  int16_t fieldCount() const override { return records_.fieldCount(); }
  Variant currentValue(int16_t ordinal) const override;
  bool currentNumber(int16_t ordinal, double& number) const override;

  KeptRecords records_;

 private:
  /// True when row `row` exists, reading until it is kept or the source ends.
  bool reach(std::size_t row);

  std::size_t position_ = 0;
  bool pastEnd_ = true;
  bool complete_ = false;
  std::optional<RuntimeError> failure_;
};

}  // namespace tessil::platform
