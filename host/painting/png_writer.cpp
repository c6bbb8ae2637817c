// PNG encoding with libpng into memory, then one atomic file replacement.
#include "host/painting/png_writer.h"

#include <png.h>

<<<<<<< HEAD
#include <array>
=======
#include <zlib.h>

>>>>>>> main
#include <csetjmp>
#include <functional>
#include <new>
#include <optional>

#include "platform/runtime/runtime_error.h"

namespace tessil::host {

namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  try {
    bytes->insert(bytes->end(), data, data + length);
  } catch (const std::bad_alloc&) {
    // No exception may cross libpng's C frames: fail through its own error path.
    png_error(png, "out of memory");
  }
}

void noFlush(png_structp) {}

// Warnings say nothing a caller could act on; they are not printed.
void ignoreWarning(png_structp, png_const_charp) {}

<<<<<<< HEAD
// The colours of a picture that has at most 256 of them, each with its palette index.
class Palette {
 public:
  /// Takes in `color`; false once it would be colour 257.
  bool add(platform::Rgb color) {
    uint32_t& key = keys_[slotOf(color)];
    if (key != 0) return true;
    if (count_ == colors_.size()) return false;
    key = keyOf(color);
    indices_[slotOf(color)] = static_cast<uint8_t>(count_);
    colors_[count_++] = {color.red, color.green, color.blue};
    return true;
  }
  /// The index of a colour taken in.
  uint8_t indexOf(platform::Rgb color) const { return indices_[slotOf(color)]; }
  const png_color* colors() const noexcept { return colors_.data(); }
  int count() const noexcept { return static_cast<int>(count_); }

 private:
  // Four slots a colour keep the probes short; a key is the colour plus one, so 0 is empty.
  static constexpr std::size_t kSlots = 1024;
  static uint32_t keyOf(platform::Rgb c) { return (uint32_t{c.red} << 16 | uint32_t{c.green} << 8 | c.blue) + 1; }
  std::size_t slotOf(platform::Rgb color) const {
    const uint32_t key = keyOf(color);
    std::size_t slot = (key * 2654435761u) >> 22;
    while (keys_[slot] != 0 && keys_[slot] != key) slot = (slot + 1) % kSlots;
    return slot;
  }

  std::array<uint32_t, kSlots> keys_{};
  std::array<uint8_t, kSlots> indices_{};
  std::array<png_color, 256> colors_{};
  std::size_t count_ = 0;
};

// A chart has few colours: with at most 256 it goes out as palette indices, a third of the
// bytes to filter and compress.
std::optional<Palette> paletteOf(const platform::Bitmap& image) {
  std::optional<Palette> palette(std::in_place);
  const auto& pixels = image.pixels();
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    // Runs of one colour are the rule: only a change of colour is looked up.
    if (i > 0 && pixels[i] == pixels[i - 1]) continue;
    if (!palette->add(pixels[i])) return std::nullopt;
  }
  return palette;
}

// libpng reports a failure by jumping back to the setjmp in `encodeRows`; everything that
// must be released lives outside that function, in `encodePng`.
bool encodeRows(png_structp png, png_infop info, const platform::Bitmap& image, PngCompression compression,
                const Palette* palette, png_bytep indexRow) {
  if (setjmp(png_jmpbuf(png))) return false;
  if (compression == PngCompression::Fast) {
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_compression_level(png, 1);
  }
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()), static_cast<png_uint_32>(image.height()), 8,
               palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (palette) png_set_PLTE(png, info, palette->colors(), palette->count());
  png_write_info(png, info);
  // The image keeps its pixels as packed RGB bytes, row after row: RGB rows go out as they are.
  static_assert(sizeof(platform::Rgb) == 3);
  const auto& pixels = image.pixels();
  const auto width = static_cast<std::size_t>(image.width());
  for (std::size_t y = 0; y < static_cast<std::size_t>(image.height()); ++y) {
    const platform::Rgb* row = pixels.data() + y * width;
    if (palette == nullptr) {
      png_write_row(png, reinterpret_cast<png_const_bytep>(row));
      continue;
    }
    uint8_t index = palette->indexOf(row[0]);
    for (std::size_t x = 0; x < width; ++x) {
      if (x > 0 && row[x] != row[x - 1]) index = palette->indexOf(row[x]);
      indexRow[x] = index;
    }
    png_write_row(png, indexRow);
=======
using RowFiller = std::function<void(int32_t y, png_bytep row)>;

// libpng reports a failure by jumping back to the setjmp in `encodeRows`; everything that
// must be released lives outside that function, in `encodeImage`.
bool encodeRows(png_structp png, png_infop info, int32_t width, int32_t height, const RowFiller& fill, png_bytep row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Charts are flat colours with thin lines: the Up filter and zlib's fastest level give
  // files close to the default's size in a fraction of its time (see bench/png_settings).
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_set_compression_level(png, 1);
  png_set_compression_strategy(png, Z_DEFAULT_STRATEGY);
  png_write_info(png, info);
  for (int32_t y = 0; y < height; ++y) {
    fill(y, row);
    png_write_row(png, row);
>>>>>>> main
  }
  png_write_end(png, info);
  return true;
}

<<<<<<< HEAD
}  // namespace

std::vector<uint8_t> encodePng(const platform::Bitmap& image, PngCompression compression) {
  if (image.width() == 0 || image.height() == 0) platform::raiseError(platform::ErrorNumber::InvalidPropertyValue);
=======
std::vector<uint8_t> encodeImage(int32_t width, int32_t height, const RowFiller& fill) {
  if (width <= 0 || height <= 0) platform::raiseError(platform::ErrorNumber::InvalidPropertyValue);
>>>>>>> main
  std::vector<uint8_t> bytes;
  std::optional<Palette> palette;
  std::vector<png_byte> indexRow;
  try {
<<<<<<< HEAD
    bytes.reserve(static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height()) / 8 + 1024);
    if (compression == PngCompression::Fast) palette = paletteOf(image);
    if (palette) indexRow.resize(static_cast<std::size_t>(image.width()));
=======
    row.resize(static_cast<std::size_t>(width) * 3);
    bytes.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) / 8 + 1024);
>>>>>>> main
  } catch (const std::bad_alloc&) {
    platform::raiseError(platform::ErrorNumber::OutOfMemory);
  }

  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, ignoreWarning);
  if (png == nullptr) platform::raiseError(platform::ErrorNumber::OutOfMemory);
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    platform::raiseError(platform::ErrorNumber::OutOfMemory);
  }
  png_set_write_fn(png, &bytes, appendBytes, noFlush);
<<<<<<< HEAD
  const bool encoded = encodeRows(png, info, image, compression, palette ? &*palette : nullptr, indexRow.data());
=======
  const bool encoded = encodeRows(png, info, width, height, fill, row.data());
>>>>>>> main
  png_destroy_write_struct(&png, &info);
  // Writing to memory can fail only for want of memory, ours or libpng's own.
  if (!encoded) platform::raiseError(platform::ErrorNumber::OutOfMemory);
  return bytes;
}

}  // namespace

std::vector<uint8_t> encodePng(const platform::Bitmap& image) {
  return encodeImage(image.width(), image.height(), [&](int32_t y, png_bytep row) {
    for (int32_t x = 0; x < image.width(); ++x) {
      const platform::Rgb pixel = image.pixel(x, y);
      row[3 * x] = pixel.red;
      row[3 * x + 1] = pixel.green;
      row[3 * x + 2] = pixel.blue;
    }
  });
}

std::vector<uint8_t> encodePng(const uint32_t* pixels, int32_t width, int32_t height, int32_t stride) {
  return encodeImage(width, height, [&](int32_t y, png_bytep row) {
    const uint32_t* source = pixels + static_cast<std::ptrdiff_t>(y) * (stride / 4);
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t pixel = source[x];
      row[3 * x] = static_cast<png_byte>(pixel >> 16);
      row[3 * x + 1] = static_cast<png_byte>(pixel >> 8);
      row[3 * x + 2] = static_cast<png_byte>(pixel);
    }
  });
}

void writePng(const platform::Bitmap& image, const std::string& path, const platform::FileCalls& calls) {
  const auto bytes = encodePng(image);
  platform::replaceFile(path, bytes, calls);
}

}  // namespace tessil::host
