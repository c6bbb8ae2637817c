// Command-line colour names and hex notation.
#include "host/console/color_argument.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <charconv>
#include <string>

namespace tessil::host {

namespace {

// Turns a typed colour into the control's value by trying a listed name, then # with six hex
// digits, then a decimal number. Names and hex go through fromRgb, which swaps red and blue; a
// decimal is taken as already in the control's order.
struct NamedColor {
  std::string_view name;
  uint32_t rgb;  // 0xRRGGBB as written
};

constexpr NamedColor kNames[] = {
    {"black", 0x000000},   {"white", 0xFFFFFF},  {"red", 0xFF0000},  {"lime", 0x00FF00}, {"green", 0x008000},
    {"blue", 0x0000FF},    {"yellow", 0xFFFF00}, {"cyan", 0x00FFFF}, {"aqua", 0x00FFFF}, {"magenta", 0xFF00FF},
    {"fuchsia", 0xFF00FF}, {"silver", 0xC0C0C0}, {"gray", 0x808080}, {"grey", 0x808080}, {"maroon", 0x800000},
    {"olive", 0x808000},   {"purple", 0x800080}, {"teal", 0x008080}, {"navy", 0x000080}, {"orange", 0xFFA500},
};

// The control's colour values keep red in the low byte.
platform::OleColor fromRgb(uint32_t rgb) {
  const uint32_t red = (rgb >> 16) & 0xFF, green = (rgb >> 8) & 0xFF, blue = rgb & 0xFF;
  // Orange, 0xFFA500, becomes 0x00A5FF: red moves to the low byte and blue to the third.
  return static_cast<platform::OleColor>(red | (green << 8) | (blue << 16));
}

}  // namespace

std::optional<platform::OleColor> parseColorArgument(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const auto& named : kNames)
    if (named.name == lower) return fromRgb(named.rgb);
  if (lower.size() == 7 && lower.front() == '#') {
    uint32_t rgb = 0;
    // from_chars stops at the first bad digit without an error, so only the end check refuses
    // #12345g.
    const auto [end, ec] = std::from_chars(lower.data() + 1, lower.data() + 7, rgb, 16);
    if (ec == std::errc() && end == lower.data() + 7) return fromRgb(rgb);
    return std::nullopt;
  }
  // 64 bits hold both signed and unsigned spellings, so -1 and 4294967295 are accepted and give
  // the same colour.
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(lower.data(), lower.data() + lower.size(), value);
  if (ec == std::errc() && end == lower.data() + lower.size() && value >= INT32_MIN && value <= UINT32_MAX)
    return static_cast<platform::OleColor>(static_cast<uint32_t>(value));
  return std::nullopt;
}

}  // namespace tessil::host
