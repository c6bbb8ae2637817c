// Reads bitmap files back with an independent decoder (stb_image), for checking what we wrote.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/color.h"

namespace tessil::testing {

struct DecodedImage {
  int width = 0;
  int height = 0;
  std::vector<platform::Rgb> pixels;  // rows from the top
  platform::Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

/// The decoded image, or nothing when the bytes are not an image the decoder reads.
std::optional<DecodedImage> decodeImage(const std::vector<uint8_t>& bytes);

/// The decoded image, or nothing when the file is not an image the decoder reads.
std::optional<DecodedImage> readImageFile(const std::string& path);

/// The whole file as bytes (empty when it cannot be read).
std::vector<uint8_t> readFileBytes(const std::string& path);

}  // namespace tessil::testing
