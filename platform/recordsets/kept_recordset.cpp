// Moves over the kept rows, reading the source only for rows not yet kept.
#include "platform/recordsets/kept_recordset.h"

namespace tessil::platform {

// Moves a position over the kept rows, calling reach to read on when a row is not there yet. Once
// the source ends, reach reads no more; a RuntimeError is remembered and thrown again instead of
// retrying the source. Rows already kept stay reachable after either.
bool KeptRecordset::reach(std::size_t row) {
  while (row >= records_.size()) {
    if (complete_) return false;
    if (failure_) {
      pastEnd_ = true;
      throw *failure_;
    }
    try {
      if (!readMore()) complete_ = true;
    } catch (const RuntimeError& error) {
      failure_ = error;
      pastEnd_ = true;
      throw;
    }
  }
  return true;
}

void KeptRecordset::start() {
  position_ = 0;
  pastEnd_ = !reach(0);
}

void KeptRecordset::moveFirst() {
  if (!reach(0)) {
    pastEnd_ = true;
    raiseError(ErrorNumber::NoCurrentRecord);
  }
  position_ = 0;
  pastEnd_ = false;
}

void KeptRecordset::moveLast(int32_t) {
  // Asks each time for the row just after those kept, so it ends only when the source does.
  while (reach(records_.size())) {
  }
  if (records_.empty()) {
    pastEnd_ = true;
    raiseError(ErrorNumber::NoCurrentRecord);
  }
  position_ = records_.size() - 1;
  pastEnd_ = false;
}

void KeptRecordset::moveNext() {
  if (pastEnd_) raiseError(ErrorNumber::NoCurrentRecord);
  ++position_;
  pastEnd_ = !reach(position_);
}

Variant KeptRecordset::currentValue(int16_t ordinal) const {
  if (pastEnd_) raiseError(ErrorNumber::NoCurrentRecord);
  return records_.value(position_, ordinal);
}

bool KeptRecordset::currentNumber(int16_t ordinal, double& number) const {
  if (pastEnd_) return false;
  return records_.number(position_, ordinal, number);
}

}  // namespace tessil::platform
