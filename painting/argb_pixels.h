// A picture's 32-bit pixels, and a colour laid over one of them by a coverage.
#pragma once

#include <array>
#include <cstdint>

#include "platform/runtime/color.h"

namespace tessil::host {

/// A picture's pixels as cairo's image surfaces and Qt hold them: 32-bit premultiplied
/// 0xAARRGGBB words, rows `stride` bytes apart.
struct ArgbPixels {
  uint8_t* data = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;
};

/// A colour's channels as a pixel's word holds them from the lowest byte up: blue, green,
/// red, and an opaque alpha.
inline std::array<uint16_t, 4> wordChannels(platform::Rgb color) { return {color.blue, color.green, color.red, 255}; }

/// A channel `p` mixed toward `with` by coverage `m` of 255, rounded to the nearest:
/// (p * (255 - m) + with * m + 127) / 255, the division done as (v + 1 + (v >> 8)) >> 8,
/// exact for every v this can reach (at most 65152). A coverage of 0 leaves the channel as
/// it was, so the mix needs no branch. For one channel, or for a vector of them.
template <typename Channel>
Channel mixChannel(Channel p, Channel with, Channel m) {
  const Channel v = p * (255 - m) + with * m + 127;
  return (v + 1 + (v >> 8)) >> 8;
}

/// The opaque pixel `pixel` with the colour of `channels` (wordChannels) laid over it at
/// coverage `m` of 255; it stays opaque.
inline uint32_t laidOver(uint32_t pixel, const std::array<uint16_t, 4>& channels, uint32_t m) {
  uint32_t mixed = 0;
  for (int c = 0; c < 4; ++c) mixed |= mixChannel<uint32_t>((pixel >> (8 * c)) & 0xFF, channels[c], m) << (8 * c);
  return mixed;
}

}  // namespace tessil::host
