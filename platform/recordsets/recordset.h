// The recordset: a cursor over the records of a query, with its fields read by ordinal.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/object.h"
#include "platform/runtime/variant.h"

namespace tessil::platform {

class Recordset;

/// One field of the current record, found by its ordinal position.
class Field {
 public:
  /// The field's value in the current record; error 3021 when there is no current record.
  Variant value() const;
  /// True, with the value in `number`, when the field's value in the current record is a
  /// Long or a Double that the source can give without making its variant; false for any
  /// other value, or no current record (value() then says what it is).
  bool number(double& number) const;
  /// The field's name as its source gives it (a column name or alias); empty when the
  /// source names no fields.
  std::string name() const;

 private:
  friend class Fields;
  Field(const Recordset& records, int16_t ordinal) : records_(&records), ordinal_(ordinal) {}

  const Recordset* records_;
  int16_t ordinal_;
};

/// The fields of a recordset, counted from 0.
class Fields {
 public:
  /// The number of fields of every record.
  int16_t count() const;
  /// The field at `index`; error 3265 when the records have no field there.
  Field item(int16_t index) const;

 private:
  friend class Recordset;
  explicit Fields(const Recordset& records) : records_(&records) {}

  const Recordset* records_;
};

/// A set of records with one current position, shared by everyone who holds a reference:
/// a move made by one holder is seen by the next. A new recordset stands on its first
/// record, or past the end when it has none. Every failure raises platform::RuntimeError:
/// a move or a read without a current record is error 3021, a failing source (a database
/// that cannot run the query or has lost its connection) error 3146 with the source's own
/// message.
class Recordset : public Object {
 public:
  /// Makes the first record current; error 3021 when there is none.
  virtual void moveFirst() = 0;
  /// Makes the last record current; error 3021 when there is none. `options` is accepted
  /// for the callers that pass it; no option changes the move.
  virtual void moveLast(int32_t options = 0) = 0;
  /// Makes the next record current, or moves past the last one; error 3021 when already
  /// past the end.
  virtual void moveNext() = 0;
  /// True when positioned past the last record (or when there are no records).
  virtual bool eof() const = 0;

  Fields fields() const { return Fields(*this); }

  /// Held by a draw for as long as it moves over the recordset: a draw on another thread
  /// waits until this one is done, as two draws would otherwise move one current record
  /// (and step one database statement) at once. A draw the same thread makes while it
  /// holds one (a host told of a segment drawing again) goes on without waiting.
  class Use {
   public:
    explicit Use(Recordset& records);
    ~Use();
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

   private:
    Recordset& records_;
    bool owner_ = false;
  };

 protected:
  friend class Field;
  friend class Fields;
  virtual int16_t fieldCount() const = 0;
  /// The value of field `ordinal` (already checked against fieldCount) of the current record.
  virtual Variant currentValue(int16_t ordinal) const = 0;
  /// The name of field `ordinal` (already checked against fieldCount).
  virtual std::string fieldName(int16_t) const { return {}; }
  /// Field `ordinal` (already checked) of the current record as Field::number gives it.
  virtual bool currentNumber(int16_t, double&) const { return false; }

 private:
  std::mutex using_;
  std::atomic<std::thread::id> user_{};
};

using RecordsetRef = std::shared_ptr<Recordset>;

/// The recordset an object reference stands for: error 91 for no object, 13 for an object
/// that is not a recordset.
RecordsetRef asRecordset(const ObjectRef& object);

/// A field value with no variant form of its own (a blob): it travels as an object, so any
/// conversion to a number or text is a type mismatch (error 13).
class BinaryValue : public Object {
 public:
  explicit BinaryValue(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  const std::vector<uint8_t>& bytes() const noexcept { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace tessil::platform
