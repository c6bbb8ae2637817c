// PNG encoding with libpng into memory, then one atomic file replacement.
#include "host/painting/png_writer.h"

#include <png.h>
#include <zlib.h>

#include <array>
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

static_assert(kChartPngSettings.filter == PNG_FILTER_UP);

void noFlush(png_structp) {}

// Warnings say nothing a caller could act on; they are not printed.
void ignoreWarning(png_structp, png_const_charp) {}

// The image's pixels as indices into a palette, when it has 256 colours or fewer. Charts
// are flat colours with anti-aliased edges and mostly are; a byte a pixel instead of three
// gives the filter and zlib a third of the data, and the file is smaller too.
struct IndexedPixels {
  std::vector<png_color> colours;
  std::vector<png_byte> indices;  // a row after another, `width` bytes each
};

// `rowAt(y, scratch)` gives row y's pixels as 0xXXRRGGBB words, in `scratch` (`width` words)
// or elsewhere. Empty when the image has more than 256 colours.
template <typename RowAt>
std::optional<IndexedPixels> indexColours(int32_t width, int32_t height, const RowAt& rowAt) {
  // Open addressing in four times as many slots as a palette holds; a slot's key is the
  // colour with bit 24 set, 0 while the slot is free.
  constexpr std::size_t kSlots = 1024;
  std::array<uint32_t, kSlots> keys{};
  std::array<png_byte, kSlots> slotIndex{};
  IndexedPixels indexed;
  indexed.colours.reserve(256);
  indexed.indices.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  std::vector<uint32_t> scratch(static_cast<std::size_t>(width));
  png_byte* out = indexed.indices.data();
  uint32_t lastKey = 0;
  png_byte lastIndex = 0;
  for (int32_t y = 0; y < height; ++y) {
    const uint32_t* const row = rowAt(y, scratch.data());
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t key = (row[x] & 0xFFFFFFu) | 0x1000000u;
      if (key != lastKey) {
        std::size_t slot = (key * 0x9E3779B1u) >> 22;
        while (keys[slot] != 0 && keys[slot] != key) slot = (slot + 1) % kSlots;
        if (keys[slot] == 0) {
          if (indexed.colours.size() == 256) return std::nullopt;
          keys[slot] = key;
          slotIndex[slot] = static_cast<png_byte>(indexed.colours.size());
          indexed.colours.push_back({static_cast<png_byte>(key >> 16), static_cast<png_byte>(key >> 8),
                                     static_cast<png_byte>(key)});
        }
        lastKey = key;
        lastIndex = slotIndex[slot];
      }
      *out++ = lastIndex;
    }
  }
  return indexed;
}

using RowFiller = std::function<void(int32_t y, png_bytep row)>;

// libpng reports a failure by jumping back to the setjmp in `encodeRows`; everything that
// must be released lives outside that function, in `encodeImage`. With `indexed`, the rows
// are its indices and `fill` is not called.
bool encodeRows(png_structp png, png_infop info, int32_t width, int32_t height, const RowFiller& fill, png_bytep row,
                const IndexedPixels* indexed, PngSettings settings) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (indexed) png_set_PLTE(png, info, indexed->colours.data(), static_cast<int>(indexed->colours.size()));
  png_set_filter(png, PNG_FILTER_TYPE_BASE, indexed ? settings.paletteFilter : settings.filter);
  png_set_compression_level(png, settings.level);
  if (indexed) png_set_compression_strategy(png, settings.paletteStrategy);
  static_assert(Z_RLE == kChartPngSettings.paletteStrategy);
  png_write_info(png, info);
  for (int32_t y = 0; y < height; ++y) {
    if (indexed) {
      png_write_row(png, indexed->indices.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width));
      continue;
    }
    fill(y, row);
    png_write_row(png, row);
  }
  png_write_end(png, info);
  return true;
}

// `rowAt` as for indexColours.
template <typename RowAt>
std::vector<uint8_t> encodeImage(int32_t width, int32_t height, const RowAt& rowAt, PngSettings settings) {
  if (width <= 0 || height <= 0) platform::raiseError(platform::ErrorNumber::InvalidPropertyValue);
  std::vector<uint8_t> bytes;
  std::vector<png_byte> row;
  std::vector<uint32_t> scratch;
  std::optional<IndexedPixels> indexed;
  try {
    indexed = indexColours(width, height, rowAt);
    if (!indexed) {
      row.resize(static_cast<std::size_t>(width) * 3);
      scratch.resize(static_cast<std::size_t>(width));
    }
    bytes.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) / 8 + 1024);
  } catch (const std::bad_alloc&) {
    platform::raiseError(platform::ErrorNumber::OutOfMemory);
  }
  const RowFiller fill = [&](int32_t y, png_bytep out) {
    const uint32_t* const pixels = rowAt(y, scratch.data());
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t pixel = pixels[x];
      out[3 * x] = static_cast<png_byte>(pixel >> 16);
      out[3 * x + 1] = static_cast<png_byte>(pixel >> 8);
      out[3 * x + 2] = static_cast<png_byte>(pixel);
    }
  };

  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, ignoreWarning);
  if (png == nullptr) platform::raiseError(platform::ErrorNumber::OutOfMemory);
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    platform::raiseError(platform::ErrorNumber::OutOfMemory);
  }
  png_set_write_fn(png, &bytes, appendBytes, noFlush);
  const bool encoded =
      encodeRows(png, info, width, height, fill, row.data(), indexed ? &*indexed : nullptr, settings);
  png_destroy_write_struct(&png, &info);
  // Writing to memory can fail only for want of memory, ours or libpng's own.
  if (!encoded) platform::raiseError(platform::ErrorNumber::OutOfMemory);
  return bytes;
}

}  // namespace

std::vector<uint8_t> encodePng(const platform::Bitmap& image) {
  return encodeImage(
      image.width(), image.height(),
      [&](int32_t y, uint32_t* scratch) -> const uint32_t* {
        for (int32_t x = 0; x < image.width(); ++x) {
          const platform::Rgb pixel = image.pixel(x, y);
          scratch[x] = uint32_t{pixel.red} << 16 | uint32_t{pixel.green} << 8 | pixel.blue;
        }
        return scratch;
      },
      kChartPngSettings);
}

std::vector<uint8_t> encodePng(const uint32_t* pixels, int32_t width, int32_t height, int32_t stride,
                               PngSettings settings) {
  return encodeImage(
      width, height, [&](int32_t y, uint32_t*) { return pixels + static_cast<std::ptrdiff_t>(y) * (stride / 4); },
      settings);
}

void writePng(const platform::Bitmap& image, const std::string& path, const platform::FileCalls& calls) {
  const auto bytes = encodePng(image);
  platform::replaceFile(path, bytes, calls);
}

}  // namespace tessil::host
