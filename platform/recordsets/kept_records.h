// Rows of field values kept compactly: a kind and eight bytes a value, field by field, texts and blobs in their own
// blocks.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/variant.h"

namespace tessil::platform {

/// One field value as a source read it, before it becomes a variant: integers keep their
/// 64 bits (a Long where they fit in 32, else a Double), texts their UTF-8 bytes.
struct KeptValue {
  enum class Kind : uint8_t { Null, Integer, Real, Boolean, Text, Blob };
  Kind kind = Kind::Null;
  // Texts and blobs: where their bytes start in the buffer that holds them, and how many.
  uint32_t length = 0;
  union {
    int64_t integer = 0;
    double real;
    uint64_t offset;
  };
};

/// The fields of one row as a source reads it; reused from row to row.
class KeptRow {
 public:
  void clear() noexcept {
    values_.clear();
    bytes_.clear();
  }
  void addNull() { values_.push_back({}); }
  void addInteger(int64_t value) {
    KeptValue kept;
    kept.kind = KeptValue::Kind::Integer;
    kept.integer = value;
    values_.push_back(kept);
  }
  void addReal(double value) {
    KeptValue kept;
    kept.kind = KeptValue::Kind::Real;
    kept.real = value;
    values_.push_back(kept);
  }
  void addBoolean(bool value);
  void addText(std::string_view utf8);
  void addBlob(std::span<const uint8_t> bytes);

  std::size_t size() const noexcept { return values_.size(); }
  /// Field `ordinal` as a variant (the recordsets' own conversions).
  Variant value(std::size_t ordinal) const;
  const std::vector<KeptValue>& values() const noexcept { return values_; }
  const std::string& bytes() const noexcept { return bytes_; }

 private:
  void addBytes(KeptValue::Kind kind, std::string_view bytes);

  std::vector<KeptValue> values_;
  std::string bytes_;
};

/// Rows with the same number of fields, appended in order and read back by row and field.
/// Rows sit in blocks of fixed size, field by field: a value is its kind (one byte) and
/// eight bytes of content, so memory is nine bytes a value and their text, without the
/// slack of a growing array, and a pass over one field reads that field's values alone.
class KeptRecords {
  struct Block;

 public:
  explicit KeptRecords(int16_t fieldCount = 0);

  int16_t fieldCount() const noexcept { return fieldCount_; }
  std::size_t size() const noexcept { return rows_; }
  bool empty() const noexcept { return rows_ == 0; }
  /// The memory the rows take: their blocks of values and of text.
  std::size_t heldBytes() const noexcept { return heldBytes_; }

  /// Appends `row`, which must hold fieldCount values.
  void append(const KeptRow& row);

  /// A row read straight into the blocks: its values are added in field order, as to a
  /// KeptRow, and it becomes the last row only when append(NewRow&) takes it (fields not
  /// added are Null). A row given up halfway leaves the records as they were.
  class NewRow {
   public:
    void addNull() { put(KeptValue::Kind::Null, 0); }
    void addInteger(int64_t value) { put(KeptValue::Kind::Integer, std::bit_cast<uint64_t>(value)); }
    void addReal(double value) { put(KeptValue::Kind::Real, std::bit_cast<uint64_t>(value)); }
    void addText(std::string_view utf8) { put(KeptValue::Kind::Text, records_.keepBytes(utf8)); }
    void addBlob(std::span<const uint8_t> bytes) {
      put(KeptValue::Kind::Blob,
          records_.keepBytes(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
    }

   private:
    friend class KeptRecords;
    explicit NewRow(KeptRecords& records)
        : records_(records), block_(&records.blocks_[records.rows_ >> records.rowShift_]) {}
    void put(KeptValue::Kind kind, uint64_t content) {
      if (field_ >= records_.fieldCount_) return;
      const std::size_t at = records_.place(records_.rows_, field_++);
      block_->kinds[at] = kind;
      block_->contents[at] = content;
    }

    KeptRecords& records_;
    Block* block_;
    int16_t field_ = 0;
  };
  /// A new row to fill; the records must not change until it is appended or given up.
  NewRow newRow() {
    startBlockFor(rows_);
    return NewRow(*this);
  }
  void append(NewRow& row) {
    while (row.field_ < fieldCount_) row.addNull();
    ++rows_;
  }
  /// Field `ordinal` of row `row`.
  Variant value(std::size_t row, int16_t ordinal) const;
  /// True, with its value, when that field is an integer or a real: the double its variant
  /// (a Long or a Double) converts to.
  bool number(std::size_t row, int16_t ordinal, double& number) const {
    const Block& block = blocks_[row >> rowShift_];
    const std::size_t at = place(row, ordinal);
    const KeptValue::Kind kind = block.kinds[at];
    if (kind == KeptValue::Kind::Integer)
      number = static_cast<double>(std::bit_cast<int64_t>(block.contents[at]));
    else if (kind == KeptValue::Kind::Real)
      number = std::bit_cast<double>(block.contents[at]);
    else
      return false;
    return true;
  }
  /// From row `row` on, calls visit(row, numbers) for each row whose fields `ordinals` are
  /// all integers or reals (numbers as number() gives them) and stops at the first row
  /// where one is not; returns that row, or size() when every row was visited.
  template <std::size_t N, typename Visit>
  std::size_t forEachNumbers(std::size_t row, const std::array<int16_t, N>& ordinals, Visit&& visit) const {
    const std::size_t rowsPerBlock = std::size_t{1} << rowShift_;
    while (row < rows_) {
      const Block& block = blocks_[row >> rowShift_];
      const std::size_t blockStart = row & ~(rowsPerBlock - 1);
      const std::size_t blockEnd = std::min(rows_ - blockStart, rowsPerBlock);
      std::array<const KeptValue::Kind*, N> kinds;
      std::array<const uint64_t*, N> contents;
      for (std::size_t k = 0; k < N; ++k) {
        const std::size_t field = static_cast<std::size_t>(ordinals[k]) << rowShift_;
        kinds[k] = block.kinds.get() + field;
        contents[k] = block.contents.get() + field;
      }
      for (std::size_t i = row - blockStart; i < blockEnd; ++i) {
        std::array<double, N> numbers;
        for (std::size_t k = 0; k < N; ++k) {
          const KeptValue::Kind kind = kinds[k][i];
          if (kind == KeptValue::Kind::Integer)
            numbers[k] = static_cast<double>(std::bit_cast<int64_t>(contents[k][i]));
          else if (kind == KeptValue::Kind::Real)
            numbers[k] = std::bit_cast<double>(contents[k][i]);
          else
            return blockStart + i;
        }
        visit(blockStart + i, numbers);
      }
      row = blockStart + blockEnd;
    }
    return row;
  }
  void clear();

 private:
  static constexpr std::size_t kBlockValues = 4096;
  static constexpr std::size_t kBlockBytes = 1 << 16;

  // The rows of one block, field after field: field f of the block's row r is at
  // f * rowsPerBlock + r in both arrays.
  struct Block {
    std::unique_ptr<KeptValue::Kind[]> kinds;
    std::unique_ptr<uint64_t[]> contents;
  };

  std::size_t place(std::size_t row, int16_t ordinal) const noexcept {
    return (static_cast<std::size_t>(ordinal) << rowShift_) + (row & ((std::size_t{1} << rowShift_) - 1));
  }
  uint64_t keepBytes(std::string_view bytes);
  // Makes sure a block holds row `row`.
  void startBlockFor(std::size_t row) {
    if ((row >> rowShift_) >= blocks_.size()) addBlocksFor(row);
  }
  void addBlocksFor(std::size_t row);
  std::string_view bytesAt(uint64_t offset) const;

  int16_t fieldCount_;
  // A block holds 2^rowShift_ rows.
  unsigned rowShift_;
  std::size_t rows_ = 0;
  std::vector<Block> blocks_;
  // Text of every value, in blocks too, each value's bytes after their count (four bytes);
  // a value never spans two blocks (a long one has a block of its own). A text's content
  // is its block in the high 32 bits and its place in the block in the low 32.
  std::vector<std::string> text_;
  std::size_t heldBytes_ = 0;
};

/// A field value as a variant: what every recordset hands out for a kept value.
Variant keptVariant(const KeptValue& value, std::string_view bytes);

}  // namespace tessil::platform
