// Moves and reads over in-memory rows.
#include "platform/recordsets/memory_recordset.h"

#include <limits>

#include "platform/runtime/runtime_error.h"

namespace tessil::platform {

namespace {

// Walks a position over rows held in a vector, a position equal to the row count being the end.
// Both constructors finish with checkRows, which refuses rows of unequal width, so reading a value
// checks only that there is a current record.
int16_t firstRowWidth(const std::vector<MemoryRecordset::Row>& rows) {
  if (rows.empty()) return 0;
  if (rows.front().size() > static_cast<std::size_t>(std::numeric_limits<int16_t>::max()))
    raiseError(ErrorNumber::InvalidPropertyValue);
  return static_cast<int16_t>(rows.front().size());
}

}  // namespace

MemoryRecordset::MemoryRecordset(int16_t fieldCount, std::vector<Row> rows)
    : fieldCount_(fieldCount), rows_(std::move(rows)) {
  checkRows();
}

// The width is read before the rows are moved away because fieldCount_ is declared ahead of rows_.
MemoryRecordset::MemoryRecordset(std::vector<Row> rows) : fieldCount_(firstRowWidth(rows)), rows_(std::move(rows)) {
  checkRows();
}

void MemoryRecordset::checkRows() const {
  // Refused first, since a negative count cast to size_t would become huge.
  if (fieldCount_ < 0) raiseError(ErrorNumber::InvalidPropertyValue);
  for (const auto& row : rows_)
    if (row.size() != static_cast<std::size_t>(fieldCount_)) raiseError(ErrorNumber::InvalidPropertyValue);
}

void MemoryRecordset::moveFirst() {
  if (rows_.empty()) raiseError(ErrorNumber::NoCurrentRecord);
  position_ = 0;
}

void MemoryRecordset::moveLast(int32_t) {
  if (rows_.empty()) raiseError(ErrorNumber::NoCurrentRecord);
  position_ = rows_.size() - 1;
}

void MemoryRecordset::moveNext() {
  if (eof()) raiseError(ErrorNumber::NoCurrentRecord);
  // From the last row this reaches the end without raising; only the next call raises.
  ++position_;
}

Variant MemoryRecordset::currentValue(int16_t ordinal) const {
  if (eof()) raiseError(ErrorNumber::NoCurrentRecord);
  return rows_[position_][static_cast<std::size_t>(ordinal)];
}

}  // namespace tessil::platform
