// Moves over the kept rows, reading the source only for rows not yet kept.
#include "platform/recordsets/kept_recordset.h"

#include "platform/recordsets/count_text.h"

namespace tessil::platform {

// Serves moves and field reads from the kept rows, going to the source only through reach(), which
// calls readMore() until the wanted row is in records_, the source ends or it fails. The moves
// then set position_ and pastEnd_, which the field reads go by. The limits and the choice of
// fields are set here, before reading, for readMore() to consult; ordinals that match no name are
// dropped.
void KeptRecordset::limitTo(const RecordLimits& limits, const std::vector<std::string>& names) {
  limits_ = limits;
  readAll_ = !limits_.drawnFields;
  reads_.assign(names.size(), false);
  if (readAll_) return;
  for (const int16_t ordinal : limits_.drawnFields(names))
    if (ordinal >= 0 && static_cast<std::size_t>(ordinal) < reads_.size())
      reads_[static_cast<std::size_t>(ordinal)] = true;
}

void KeptRecordset::checkFieldBytes(std::size_t bytes, int16_t ordinal) const {
  if (bytes <= limits_.mostFieldBytes) return;
  // The row being read is not in records_ yet, hence the + 1: with 4 rows kept, the message names
  // record 5.
  raiseError(ErrorNumber::Overflow, "Overflow: field " + std::to_string(ordinal) + " of record " +
                                        countText(records_.size() + 1) + " holds " + countText(bytes) +
                                        " bytes, more than the " + countText(limits_.mostFieldBytes) +
                                        " a field drawn may hold");
}

void KeptRecordset::checkKept() const {
  if (records_.size() > limits_.mostRecords)
    raiseError(ErrorNumber::Overflow, "Overflow: the query gives more than " + countText(limits_.mostRecords) +
                                          " records, the most a draw reads");
  // The shift turns bytes into MiB for the message: 268,435,456 reads as 256.
  if (records_.heldBytes() > limits_.mostKeptBytes)
    raiseError(ErrorNumber::OutOfMemory, "Out of memory: the query's records take more than the " +
                                             countText(limits_.mostKeptBytes >> 20) + " MiB a recordset may keep");
}

bool KeptRecordset::reach(std::size_t row) {
  while (row >= records_.size()) {
    if (complete_) return false;
    // A source that failed is not read again, yet rows kept before the failure can still be
    // reached, since the loop is not entered for them.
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
  // Row size() is one past those kept, so each call reads on until the source ends; a failure
  // leaves by exception before position_ changes.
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
  // Stepping off the last row leaves pastEnd_ set, so a further moveNext raises instead of
  // counting on.
  ++position_;
  pastEnd_ = !reach(position_);
}

Variant KeptRecordset::currentValue(int16_t ordinal) const {
  if (pastEnd_) raiseError(ErrorNumber::NoCurrentRecord);
  return records_.value(position_, ordinal);
}

bool KeptRecordset::currentNumber(int16_t ordinal, double& number) const {
  // Past the end this answers false where currentValue raises.
  if (pastEnd_) return false;
  return records_.number(position_, ordinal, number);
}

}  // namespace tessil::platform
