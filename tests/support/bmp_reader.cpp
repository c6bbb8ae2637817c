// stb_image behind a small interface.
#include "tests/support/bmp_reader.h"

#include <fstream>
#include <iterator>
#include <limits>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_ONLY_PNG
#include <stb_image.h>

namespace tessil::testing {

std::optional<DecodedImage> decodeImage(const std::vector<uint8_t>& bytes) {
  // The decoder takes the length as an int, so a larger buffer must be turned away before the
  // cast.
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return std::nullopt;
  int width = 0, height = 0, channels = 0;
  // The last argument asks for three bytes per pixel whatever the image stores; `channels`
  // receives the image's own count and must not be used for indexing.
  unsigned char* data =
      stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 3);
  if (data == nullptr) return std::nullopt;
  DecodedImage image{width, height, {}};
  image.pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  // Pixel i starts at byte 3 * i, so in an image 4 wide, (1, 2) is pixel 9, bytes 27 to 29.
  for (std::size_t i = 0; i < static_cast<std::size_t>(width) * static_cast<std::size_t>(height); ++i)
    image.pixels.push_back({data[3 * i], data[3 * i + 1], data[3 * i + 2]});
  stbi_image_free(data);
  return image;
}

std::optional<DecodedImage> readImageFile(const std::string& path) { return decodeImage(readFileBytes(path)); }

std::vector<uint8_t> readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that did not open yields an empty vector, which decodeImage turns into nothing.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace tessil::testing
