// A recordset over rows of variants that a host builds in memory.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/recordsets/recordset.h"

namespace tessil::platform {

/// Records held as rows of variants, every row with the same number of fields.
class MemoryRecordset : public Recordset {
 public:
  using Row = std::vector<Variant>;

  /// Rows of `fieldCount` values each; error 380 when a row has another length or there
  /// are more than 32,767 fields.
  MemoryRecordset(int16_t fieldCount, std::vector<Row> rows);
  /// Rows whose field count is that of the first row (0 when there are none).
  explicit MemoryRecordset(std::vector<Row> rows);

  void moveFirst() override;
  void moveLast(int32_t options = 0) override;
  void moveNext() override;
  bool eof() const override { return position_ >= rows_.size(); }

 protected:
  int16_t fieldCount() const override { return fieldCount_; }
  Variant currentValue(int16_t ordinal) const override;

 private:
  void checkRows() const;

  int16_t fieldCount_;
  std::vector<Row> rows_;
  std::size_t position_ = 0;
};

}  // namespace tessil::platform
