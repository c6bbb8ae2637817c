// Field lookup by ordinal, shared by every recordset source.
#include "platform/recordsets/recordset.h"

#include "platform/runtime/runtime_error.h"

namespace tessil::platform {

Variant Field::value() const { return records_->currentValue(ordinal_); }

bool Field::number(double& number) const { return records_->currentNumber(ordinal_, number); }

std::string Field::name() const { return records_->fieldName(ordinal_); }

int16_t Fields::count() const { return records_->fieldCount(); }

Field Fields::item(int16_t index) const {
  // With three fields, 0 to 2 pass and 3 or -1 raises; currentValue, currentNumber and fieldName
  // rely on this check.
  if (index < 0 || index >= records_->fieldCount()) raiseError(ErrorNumber::ItemNotFound);
  return Field(*records_, index);
}

Recordset::Use::Use(Recordset& records) : records_(records) {
  // A thread finds its own id here only while an outer Use of its own holds the mutex, which is
  // not recursive; owner_ then stays false.
  if (records_.user_.load() == std::this_thread::get_id()) return;
  records_.using_.lock();
  records_.user_.store(std::this_thread::get_id());
  owner_ = true;
}

Recordset::Use::~Use() {
  if (!owner_) return;
  // Cleared before unlocking, or it could wipe the id the next holder has just stored.
  records_.user_.store(std::thread::id());
  records_.using_.unlock();
}

RecordsetRef asRecordset(const ObjectRef& object) {
  if (!object) raiseError(ErrorNumber::ObjectVariableNotSet);
  // The cast result shares ownership with `object`.
  auto records = std::dynamic_pointer_cast<Recordset>(object);
  if (!records) raiseError(ErrorNumber::TypeMismatch);
  return records;
}

}  // namespace tessil::platform
