// Appending and reading back the kept rows of a recordset.
#include "platform/recordsets/kept_records.h"

#include <limits>
#include <memory>

#include "platform/recordsets/recordset.h"
#include "platform/runtime/runtime_error.h"
#include "platform/runtime/utf16.h"

namespace tessil::platform {

Variant keptVariant(const KeptValue& value, std::string_view bytes) {
  switch (value.kind) {
    case KeptValue::Kind::Null: return Variant::null();
    case KeptValue::Kind::Integer:
      if (value.integer >= std::numeric_limits<int32_t>::min() && value.integer <= std::numeric_limits<int32_t>::max())
        return Variant::longInteger(static_cast<int32_t>(value.integer));
      return Variant::real(static_cast<double>(value.integer));
    case KeptValue::Kind::Real: return Variant::real(value.real);
    case KeptValue::Kind::Boolean: return Variant::boolean(value.integer != 0);
    case KeptValue::Kind::Text: return Variant::string(fromUtf8(bytes));
    case KeptValue::Kind::Blob: {
      const auto* begin = reinterpret_cast<const uint8_t*>(bytes.data());
      return Variant::object(std::make_shared<BinaryValue>(std::vector<uint8_t>(begin, begin + bytes.size())));
    }
  }
  return Variant::null();
}

void KeptRow::addInteger(int64_t value) {
  KeptValue kept;
  kept.kind = KeptValue::Kind::Integer;
  kept.integer = value;
  values_.push_back(kept);
}

void KeptRow::addReal(double value) {
  KeptValue kept;
  kept.kind = KeptValue::Kind::Real;
  kept.real = value;
  values_.push_back(kept);
}

void KeptRow::addBoolean(bool value) {
  KeptValue kept;
  kept.kind = KeptValue::Kind::Boolean;
  kept.integer = value ? 1 : 0;
  values_.push_back(kept);
}

void KeptRow::addBytes(KeptValue::Kind kind, std::string_view bytes) {
  if (bytes.size() > std::numeric_limits<uint32_t>::max()) raiseError(ErrorNumber::OutOfMemory);
  KeptValue kept;
  kept.kind = kind;
  kept.offset = bytes_.size();
  kept.length = static_cast<uint32_t>(bytes.size());
  bytes_.append(bytes);
  values_.push_back(kept);
}

void KeptRow::addText(std::string_view utf8) { addBytes(KeptValue::Kind::Text, utf8); }

void KeptRow::addBlob(std::span<const uint8_t> bytes) {
  addBytes(KeptValue::Kind::Blob, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

Variant KeptRow::value(std::size_t ordinal) const {
  const KeptValue& kept = values_[ordinal];
  const bool hasBytes = kept.kind == KeptValue::Kind::Text || kept.kind == KeptValue::Kind::Blob;
  return keptVariant(kept, hasBytes ? std::string_view(bytes_).substr(kept.offset, kept.length) : std::string_view());
}

void KeptRecords::append(const KeptRow& row) {
  for (KeptValue value : row.values()) {
    if (value.kind == KeptValue::Kind::Text || value.kind == KeptValue::Kind::Blob) {
      if (text_.empty() || text_.back().capacity() - text_.back().size() < value.length) {
        text_.emplace_back();
        text_.back().reserve(std::max<std::size_t>(kBlockBytes, value.length));
      }
      std::string& block = text_.back();
      const uint64_t place = block.size();
      block.append(row.bytes(), value.offset, value.length);
      value.offset = (static_cast<uint64_t>(text_.size() - 1) << 32) | place;
    }
    if (values_ % kBlockValues == 0) {
      blocks_.emplace_back();
      blocks_.back().reserve(kBlockValues);
    }
    blocks_.back().push_back(value);
    ++values_;
  }
  ++rows_;
}

std::string_view KeptRecords::bytesAt(uint64_t offset, uint32_t length) const {
  return std::string_view(text_[offset >> 32]).substr(offset & 0xffffffffu, length);
}

Variant KeptRecords::value(std::size_t row, int16_t ordinal) const {
  const KeptValue& kept = slot(row * static_cast<std::size_t>(fieldCount_) + static_cast<std::size_t>(ordinal));
  const bool hasBytes = kept.kind == KeptValue::Kind::Text || kept.kind == KeptValue::Kind::Blob;
  return keptVariant(kept, hasBytes ? bytesAt(kept.offset, kept.length) : std::string_view());
}

void KeptRecords::clear() {
  rows_ = 0;
  values_ = 0;
  blocks_.clear();
  text_.clear();
}

}  // namespace tessil::platform
