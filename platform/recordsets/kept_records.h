// Rows of field values kept compactly: a tag and eight bytes a value, texts and blobs in one buffer.
#pragma once

#include <cstddef>
#include <cstdint>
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
  void addInteger(int64_t value);
  void addReal(double value);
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
/// Values sit in blocks of fixed size, so memory is the values' slots (16 bytes each) and
/// their text, without the slack of a growing array.
class KeptRecords {
 public:
  explicit KeptRecords(int16_t fieldCount = 0) : fieldCount_(fieldCount) {}

  int16_t fieldCount() const noexcept { return fieldCount_; }
  std::size_t size() const noexcept { return rows_; }
  bool empty() const noexcept { return rows_ == 0; }

  /// Appends `row`, which must hold fieldCount values.
  void append(const KeptRow& row);
  /// Field `ordinal` of row `row`.
  Variant value(std::size_t row, int16_t ordinal) const;
  /// True, with its value, when that field is an integer or a real: the double its variant
  /// (a Long or a Double) converts to.
  bool number(std::size_t row, int16_t ordinal, double& number) const {
    const KeptValue& kept = slot(row * static_cast<std::size_t>(fieldCount_) + static_cast<std::size_t>(ordinal));
    if (kept.kind == KeptValue::Kind::Integer) number = static_cast<double>(kept.integer);
    else if (kept.kind == KeptValue::Kind::Real) number = kept.real;
    else return false;
    return true;
  }
  void clear();

 private:
  static constexpr std::size_t kBlockValues = 4096;
  static constexpr std::size_t kBlockBytes = 1 << 16;

  const KeptValue& slot(std::size_t index) const { return blocks_[index / kBlockValues][index % kBlockValues]; }
  std::string_view bytesAt(uint64_t offset, uint32_t length) const;

  int16_t fieldCount_;
  std::size_t rows_ = 0;
  std::size_t values_ = 0;
  std::vector<std::vector<KeptValue>> blocks_;
  // Text of every value, in blocks too; a value never spans two blocks (a long one has a
  // block of its own). A kept value's offset is its block in the high 32 bits and its place
  // in the block in the low 32.
  std::vector<std::string> text_;
};

/// A field value as a variant: what every recordset hands out for a kept value.
Variant keptVariant(const KeptValue& value, std::string_view bytes);

}  // namespace tessil::platform
