// The toolbox picture, drawn as palette indices and encoded as a bitmap file at compile time.
#include "control/server/toolbox_bitmap.h"

#include <array>

namespace tessil::control {

namespace {

constexpr int kWidth = 16;
constexpr int kHeight = 15;

// One hexadecimal digit a pixel, top row first: a blue curve over black axes on the
// button-face grey of a toolbox.
constexpr const char* kPicture[kHeight] = {
    "7777777777777777",  //
    "7707777777777777",  //
    "77077777777777C7",  //
    "7707777777777C77",  //
    "770777777777C777",  //
    "77077CC77777C777",  //
    "7707C77C777C7777",  //
    "770C7777C7C77777",  //
    "77C777777C777777",  //
    "7707777777777777",  //
    "7707777777777777",  //
    "7000000000000007",  //
    "7707070707070777",  //
    "7707777777777777",  //
    "7777777777777777",  //
};

// The 16 colours in the conventional order, as red, green, blue.
constexpr uint8_t kPalette[16][3] = {
    {0x00, 0x00, 0x00}, {0x80, 0x00, 0x00}, {0x00, 0x80, 0x00}, {0x80, 0x80, 0x00},
    {0x00, 0x00, 0x80}, {0x80, 0x00, 0x80}, {0x00, 0x80, 0x80}, {0xC0, 0xC0, 0xC0},
    {0x80, 0x80, 0x80}, {0xFF, 0x00, 0x00}, {0x00, 0xFF, 0x00}, {0xFF, 0xFF, 0x00},
    {0x00, 0x00, 0xFF}, {0xFF, 0x00, 0xFF}, {0x00, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF},
};

constexpr int kRowBytes = (kWidth * 4 + 31) / 32 * 4;
constexpr int kPixelOffset = 14 + 40 + 16 * 4;
constexpr int kFileSize = kPixelOffset + kRowBytes * kHeight;

constexpr int digit(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }

constexpr std::array<uint8_t, kFileSize> encode() {
  std::array<uint8_t, kFileSize> file{};
  int at = 0;
  const auto put16 = [&](uint32_t v) {
    file[at++] = static_cast<uint8_t>(v);
    file[at++] = static_cast<uint8_t>(v >> 8);
  };
  const auto put32 = [&](uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  file[at++] = 'B';
  file[at++] = 'M';
  put32(kFileSize);
  put32(0);
  put32(kPixelOffset);
  put32(40);
  put32(kWidth);
  put32(kHeight);  // positive: rows stored bottom-up
  put16(1);
  put16(4);
  put32(0);  // uncompressed
  put32(kRowBytes * kHeight);
  put32(0);
  put32(0);
  put32(16);
  put32(0);
  for (const auto& colour : kPalette) {
    file[at++] = colour[2];
    file[at++] = colour[1];
    file[at++] = colour[0];
    file[at++] = 0;
  }
  for (int row = kHeight - 1; row >= 0; --row) {
    const char* pixels = kPicture[row];
    for (int x = 0; x < kRowBytes; ++x) {
      const int left = 2 * x < kWidth ? digit(pixels[2 * x]) : 0;
      const int right = 2 * x + 1 < kWidth ? digit(pixels[2 * x + 1]) : 0;
      file[at++] = static_cast<uint8_t>(left << 4 | right);
    }
  }
  return file;
}

constexpr std::array<uint8_t, kFileSize> kBitmap = encode();

}  // namespace

std::span<const uint8_t> toolboxBitmap() noexcept { return kBitmap; }

}  // namespace tessil::control
