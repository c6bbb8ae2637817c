// The system colour table and colour validation.
#include "platform/runtime/color.h"

#include "platform/runtime/runtime_error.h"

namespace tessil::platform {

namespace {

constexpr uint32_t kSystemBit = 0x80000000u;

// The classic system palette, by system-colour index 0..24.
constexpr Rgb kSystemColors[] = {
    {0xC8, 0xC8, 0xC8},  // 0 scroll bars
    {0x3A, 0x6E, 0xA5},  // 1 desktop
    {0x00, 0x00, 0x80},  // 2 active title bar
    {0x80, 0x80, 0x80},  // 3 inactive title bar
    {0xD4, 0xD0, 0xC8},  // 4 menu bar
    {0xFF, 0xFF, 0xFF},  // 5 window background
    {0x00, 0x00, 0x00},  // 6 window frame
    {0x00, 0x00, 0x00},  // 7 menu text
    {0x00, 0x00, 0x00},  // 8 window text
    {0xFF, 0xFF, 0xFF},  // 9 active title bar text
    {0xD4, 0xD0, 0xC8},  // 10 active border
    {0xD4, 0xD0, 0xC8},  // 11 inactive border
    {0x80, 0x80, 0x80},  // 12 application workspace
    {0x0A, 0x24, 0x6A},  // 13 highlight
    {0xFF, 0xFF, 0xFF},  // 14 highlight text
    {0xD4, 0xD0, 0xC8},  // 15 button face
    {0x80, 0x80, 0x80},  // 16 button shadow
    {0x80, 0x80, 0x80},  // 17 disabled text
    {0x00, 0x00, 0x00},  // 18 button text
    {0xD4, 0xD0, 0xC8},  // 19 inactive title bar text
    {0xFF, 0xFF, 0xFF},  // 20 button highlight
    {0x40, 0x40, 0x40},  // 21 button dark shadow
    {0xD4, 0xD0, 0xC8},  // 22 button light shadow
    {0x00, 0x00, 0x00},  // 23 tooltip text
    {0xFF, 0xFF, 0xE1},  // 24 tooltip background
};
constexpr uint32_t kSystemColorCount = sizeof kSystemColors / sizeof kSystemColors[0];

}  // namespace

bool isValidColor(OleColor color) {
  const auto value = static_cast<uint32_t>(color);
  if (value & kSystemBit) return (value & ~kSystemBit) < kSystemColorCount;
  return value <= 0xFFFFFFu;
}

Rgb resolveColor(OleColor color) {
  const auto value = static_cast<uint32_t>(acceptColor(color));
  if (value & kSystemBit) return kSystemColors[value & ~kSystemBit];
  return {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>((value >> 8) & 0xFF),
          static_cast<uint8_t>((value >> 16) & 0xFF)};
}

OleColor acceptColor(OleColor color) {
  if (!isValidColor(color)) raiseError(ErrorNumber::InvalidPropertyValue);
  return color;
}

}  // namespace tessil::platform
