// Appending and reading back the kept rows of a recordset.
#include "platform/recordsets/kept_records.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>

#include "platform/recordsets/recordset.h"
#include "platform/runtime/runtime_error.h"
#include "platform/runtime/utf16.h"

namespace tessil::platform {

// Packs field values into blocks and turns them back into variants. A KeptRow gathers one row,
// with its texts and blobs end to end in one string; KeptRecords::append spreads that row over the
// arrays of a block and copies the bytes into text blocks, keeping a packed block number and place
// as the content. Reading goes the other way, and both classes finish in keptVariant, so a value
// converts alike whichever holds it. The block for a row must exist before its values are written.
Variant keptVariant(const KeptValue& value, std::string_view bytes) {
  switch (value.kind) {
    case KeptValue::Kind::Null:
      return Variant::null();
    case KeptValue::Kind::Integer:
      // 2147483647 is still a Long; 2147483648 becomes a Double, which may round integers beyond
      // 2^53.
      if (value.integer >= std::numeric_limits<int32_t>::min() && value.integer <= std::numeric_limits<int32_t>::max())
        return Variant::longInteger(static_cast<int32_t>(value.integer));
      return Variant::real(static_cast<double>(value.integer));
    case KeptValue::Kind::Real:
      return Variant::real(value.real);
    case KeptValue::Kind::Boolean:
      return Variant::boolean(value.integer != 0);
    case KeptValue::Kind::Text:
      return Variant::string(fromUtf8(bytes));
    case KeptValue::Kind::Blob: {
      const auto* begin = reinterpret_cast<const uint8_t*>(bytes.data());
      return Variant::object(std::make_shared<BinaryValue>(std::vector<uint8_t>(begin, begin + bytes.size())));
    }
  }
  return Variant::null();
}

void KeptRow::addBoolean(bool value) {
  KeptValue kept;
  kept.kind = KeptValue::Kind::Boolean;
  kept.integer = value ? 1 : 0;
  values_.push_back(kept);
}

void KeptRow::addBytes(KeptValue::Kind kind, std::string_view bytes) {
  // The length is stored in 32 bits, so a longer value is refused before the row changes instead
  // of being cut by the cast below.
  if (bytes.size() > std::numeric_limits<uint32_t>::max()) raiseError(ErrorNumber::OutOfMemory);
  KeptValue kept;
  kept.kind = kind;
  // Taken before the append, this is where the new bytes will start. An offset stays right when
  // bytes_ reallocates for later fields, as a pointer would not.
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
  // The offset shares its storage with the integer and the real, so it is used only for the kinds
  // that set it.
  return keptVariant(kept, hasBytes ? std::string_view(bytes_).substr(kept.offset, kept.length) : std::string_view());
}

// Rows per block are rounded down to a power of two so that a shift and a mask can split a row
// number. Ten fields give 4096 / 10 = 409, floored to 256, a shift of 8. No fields count as one,
// and more than 4096 fields still get one row a block.
KeptRecords::KeptRecords(int16_t fieldCount)
    : fieldCount_(fieldCount),
      rowShift_(static_cast<unsigned>(std::countr_zero(std::bit_floor(std::max<std::size_t>(
          1, kBlockValues / std::max<std::size_t>(1, static_cast<std::size_t>(std::max<int16_t>(fieldCount, 0)))))))) {}

uint64_t KeptRecords::keepBytes(std::string_view bytes) {
  if (bytes.size() > std::numeric_limits<uint32_t>::max()) raiseError(ErrorNumber::OutOfMemory);
  const auto length = static_cast<uint32_t>(bytes.size());
  const std::size_t needed = sizeof length + length;
  // A block is filled only within its reserved capacity, so it does not grow and the capacity
  // added to heldBytes_ stays right. Room left at the end of an earlier block is not used again.
  if (text_.empty() || text_.back().capacity() - text_.back().size() < needed) {
    text_.emplace_back();
    text_.back().reserve(std::max(kBlockBytes, needed));
    heldBytes_ += text_.back().capacity();
  }
  std::string& block = text_.back();
  const uint64_t place = block.size();
  char count[sizeof length];
  // The count can fall on any byte, so it is copied rather than stored through a uint32_t pointer,
  // which needs alignment; bytesAt reads it the same way.
  std::memcpy(count, &length, sizeof count);
  block.append(count, sizeof count);
  block.append(bytes);
  // Place 10 in the second block gives (1 << 32) | 10 = 4294967306.
  return (static_cast<uint64_t>(text_.size() - 1) << 32) | place;
}

void KeptRecords::addBlocksFor(std::size_t row) {
  const std::size_t rowsPerBlock = std::size_t{1} << rowShift_;
  const auto fields = static_cast<std::size_t>(std::max<int16_t>(fieldCount_, 0));
  while (blocks_.size() <= row >> rowShift_) {
    heldBytes_ += fields * rowsPerBlock * (sizeof(KeptValue::Kind) + sizeof(uint64_t));
    // The arrays start uninitialised, so an entry may be read only after a row has written it;
    // this is why absent fields are written as Null.
    blocks_.push_back({std::make_unique_for_overwrite<KeptValue::Kind[]>(fields * rowsPerBlock),
                       std::make_unique_for_overwrite<uint64_t[]>(fields * rowsPerBlock)});
  }
}

void KeptRecords::append(const KeptRow& row) {
  const auto fields = static_cast<std::size_t>(std::max<int16_t>(fieldCount_, 0));
  startBlockFor(rows_);
  Block& block = blocks_[rows_ >> rowShift_];
  const std::vector<KeptValue>& values = row.values();
  const KeptValue null{};
  for (std::size_t f = 0; f < fields; ++f) {
    const KeptValue& value = f < values.size() ? values[f] : null;
    const std::size_t at = place(rows_, static_cast<int16_t>(f));
    block.kinds[at] = value.kind;
    switch (value.kind) {
      case KeptValue::Kind::Null:
        block.contents[at] = 0;
        break;
      case KeptValue::Kind::Integer:
      case KeptValue::Kind::Boolean:
        block.contents[at] = std::bit_cast<uint64_t>(value.integer);
        break;
      case KeptValue::Kind::Real:
        block.contents[at] = std::bit_cast<uint64_t>(value.real);
        break;
      case KeptValue::Kind::Text:
      case KeptValue::Kind::Blob:
        block.contents[at] = keepBytes(std::string_view(row.bytes()).substr(value.offset, value.length));
        break;
    }
  }
  // Counted last: if keepBytes raises, the unfinished row stays outside size() and the next append
  // writes over its entries.
  ++rows_;
}

// The view points into the text block itself and must not outlive it; clear() ends it.
std::string_view KeptRecords::bytesAt(uint64_t offset) const {
  const std::string& block = text_[offset >> 32];
  const std::size_t place = offset & 0xffffffffu;
  uint32_t length = 0;
  std::memcpy(&length, block.data() + place, sizeof length);
  return std::string_view(block).substr(place + sizeof length, length);
}

// Neither argument is checked: `row` must be below size() and `ordinal` within the field count.
Variant KeptRecords::value(std::size_t row, int16_t ordinal) const {
  const Block& block = blocks_[row >> rowShift_];
  const std::size_t at = place(row, ordinal);
  KeptValue kept;
  kept.kind = block.kinds[at];
  const uint64_t content = block.contents[at];
  switch (kept.kind) {
    case KeptValue::Kind::Null:
      break;
    case KeptValue::Kind::Integer:
    case KeptValue::Kind::Boolean:
      kept.integer = std::bit_cast<int64_t>(content);
      break;
    case KeptValue::Kind::Real:
      kept.real = std::bit_cast<double>(content);
      break;
    case KeptValue::Kind::Text:
    case KeptValue::Kind::Blob:
      return keptVariant(kept, bytesAt(content));
  }
  return keptVariant(kept, std::string_view());
}

// The field count and row shift stay, so the records can be filled again with rows of the same
// shape.
void KeptRecords::clear() {
  rows_ = 0;
  blocks_.clear();
  text_.clear();
  heldBytes_ = 0;
}

}  // namespace tessil::platform
