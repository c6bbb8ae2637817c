// Identifiers of classes, interfaces and type libraries: 128-bit values with a text form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessil::platform {

/// A globally unique identifier, four plain fields so it crosses a library boundary as data.
/// Its text form is {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}: data1, data2, data3, then the
/// eight bytes of data4 in order.
struct Guid {
  uint32_t data1 = 0;
  uint16_t data2 = 0;
  uint16_t data3 = 0;
  uint8_t data4[8] = {};
  friend constexpr bool operator==(const Guid&, const Guid&) = default;
};

/// The identifier that names nothing; the `reserved` identifier argument of dispatch calls.
inline constexpr Guid kNullGuid{};

namespace detail {

constexpr int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace detail

/// Reads the text form, braces included, digits in either case; nothing for anything else.
constexpr std::optional<Guid> parseGuid(std::string_view text) {
  constexpr std::string_view kShape = "{________-____-____-____-____________}";
  if (text.size() != kShape.size()) return std::nullopt;
  uint8_t bytes[16] = {};
  int nibble = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (kShape[i] != '_') {
      if (text[i] != kShape[i]) return std::nullopt;
      continue;
    }
    const int digit = detail::hexDigit(text[i]);
    if (digit < 0) return std::nullopt;
    bytes[nibble / 2] = static_cast<uint8_t>(bytes[nibble / 2] | (nibble % 2 == 0 ? digit << 4 : digit));
    ++nibble;
  }
  Guid id;
  id.data1 = static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
             static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
  id.data2 = static_cast<uint16_t>(bytes[4] << 8 | bytes[5]);
  id.data3 = static_cast<uint16_t>(bytes[6] << 8 | bytes[7]);
  for (int i = 0; i < 8; ++i) id.data4[i] = bytes[8 + i];
  return id;
}

/// A constant written in its text form; a malformed text does not compile.
consteval Guid guid(std::string_view text) {
  const auto id = parseGuid(text);
  if (!id) throw "malformed identifier";
  return *id;
}

/// The text form, upper-case digits.
inline std::string guidText(const Guid& id) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(38);
  const auto put = [&](uint64_t value, int digits) {
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) text.push_back(kDigits[(value >> shift) & 0xF]);
  };
  text.push_back('{');
  put(id.data1, 8);
  text.push_back('-');
  put(id.data2, 4);
  text.push_back('-');
  put(id.data3, 4);
  text.push_back('-');
  put(id.data4[0], 2);
  put(id.data4[1], 2);
  text.push_back('-');
  for (int i = 2; i < 8; ++i) put(id.data4[i], 2);
  text.push_back('}');
  return text;
}

}  // namespace tessil::platform
