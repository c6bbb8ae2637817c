// A pass over the records of a recordset that reads kept numbers without a move per record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/recordsets/kept_recordset.h"
#include "platform/recordsets/recordset.h"

namespace tessil::platform {

/// Visits the records of a recordset from its current one to its end, as moveNext, eof and
/// Field::number would. Over a recordset that keeps every row it reads the rows straight
/// from what is kept, with no virtual call per record; the recordset is set on the pass's
/// record whenever records() hands it out, for each record forEachNumbers visits, and when
/// the pass ends, by an error or not, so every reader sees it where the moves would have
/// left it.
class RecordPass {
 public:
  explicit RecordPass(Recordset& records) : records_(records), kept_(dynamic_cast<KeptRecordset*>(&records)) {
    rows_ = kept_ != nullptr ? kept_->allRows() : nullptr;
    if (rows_ == nullptr) {
      kept_ = nullptr;
      return;
    }
    row_ = kept_->currentRow();
    count_ = rows_->size();
    fieldCount_ = rows_->fieldCount();
  }
  ~RecordPass() {
    if (kept_ != nullptr) kept_->standOn(row_);
  }
  RecordPass(const RecordPass&) = delete;
  RecordPass& operator=(const RecordPass&) = delete;

  /// Recordset::eof.
  bool eof() const { return kept_ != nullptr ? row_ == count_ : records_.eof(); }
  /// Recordset::moveNext (error 3021 past the end).
  void moveNext() {
    if (kept_ == nullptr || row_ == count_)
      records().moveNext();
    else
      ++row_;
  }
  /// Field::number of field `ordinal` of the current record; false too when there is no
  /// such field, which the recordset's own reading then reports.
  bool number(int16_t ordinal, double& value) const {
    if (kept_ != nullptr)
      return ordinal >= 0 && ordinal < fieldCount_ && row_ < count_ && rows_->number(row_, ordinal, value);
    const Fields fields = records_.fields();
    return ordinal >= 0 && ordinal < fields.count() && fields.item(ordinal).number(value);
  }
  /// From the current record on, calls visit(numbers) with fields `ordinals` of each record
  /// while they are all numbers that the kept rows hold (as number() gives them), moving to
  /// the next record after each; stops on the first record where one is not, or past the
  /// end. Over a recordset that does not keep its rows it visits nothing.
  template <std::size_t N, typename Visit>
  void forEachNumbers(const std::array<int16_t, N>& ordinals, Visit&& visit) {
    if (kept_ == nullptr) return;
    for (const int16_t ordinal : ordinals)
      if (ordinal < 0 || ordinal >= fieldCount_) return;
    // The recordset stands on the record being visited, for a visit that fails or that
    // hands control to someone who looks at it (a host told of a segment drawn).
    row_ = rows_->forEachNumbers(row_, ordinals, [&](std::size_t row, const std::array<double, N>& numbers) {
      row_ = row;
      kept_->standOn(row);
      visit(numbers);
    });
  }
  /// The recordset, standing on the pass's record.
  Recordset& records() {
    if (kept_ != nullptr) kept_->standOn(row_);
    return records_;
  }

 private:
  Recordset& records_;
  KeptRecordset* kept_;
  const KeptRecords* rows_ = nullptr;
  std::size_t row_ = 0;
  std::size_t count_ = 0;
  int16_t fieldCount_ = 0;
};

}  // namespace tessil::platform
