// Length-prefixed UTF-16 strings, the string type of every call across a library boundary.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace tessil::platform {

/// Points at the first code unit of a string allocated by allocText. The string's length in
/// bytes sits as a 32-bit value just before it, and a zero code unit follows the last, so a
/// Text reads as a terminated string too. A null Text is the empty string. Every library
/// allocates and frees Texts through the C allocator, so either side may free one.
using Text = char16_t*;

namespace detail {

inline uint32_t* textHeader(const char16_t* text) noexcept {
  return reinterpret_cast<uint32_t*>(const_cast<char16_t*>(text)) - 1;
}

}  // namespace detail

/// A new Text holding `length` code units copied from `units`; null when memory runs out.
inline Text allocText(const char16_t* units, uint32_t length) noexcept {
  if (length > (UINT32_MAX - sizeof(uint32_t) - sizeof(char16_t)) / sizeof(char16_t)) return nullptr;
  const std::size_t bytes = std::size_t{length} * sizeof(char16_t);
  auto* header = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) + bytes + sizeof(char16_t)));
  if (header == nullptr) return nullptr;
  *header = static_cast<uint32_t>(bytes);
  auto* text = reinterpret_cast<char16_t*>(header + 1);
  if (bytes != 0) std::memcpy(text, units, bytes);
  text[length] = u'\0';
  return text;
}

inline Text allocText(std::u16string_view units) noexcept {
  if (units.size() > UINT32_MAX) return nullptr;
  return allocText(units.data(), static_cast<uint32_t>(units.size()));
}

/// Frees a Text made by allocText; null is ignored.
inline void freeText(Text text) noexcept {
  if (text != nullptr) std::free(detail::textHeader(text));
}

/// Number of code units, read from the prefix (a Text may hold zero code units inside).
inline uint32_t textLength(const char16_t* text) noexcept {
  return text == nullptr ? 0 : *detail::textHeader(text) / static_cast<uint32_t>(sizeof(char16_t));
}

inline std::u16string_view textView(const char16_t* text) noexcept {
  return text == nullptr ? std::u16string_view() : std::u16string_view(text, textLength(text));
}

}  // namespace tessil::platform
