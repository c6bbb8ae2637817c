// PNG encoding into memory, then one atomic file replacement: an image of 256 colours or
// fewer as palette indices compressed by libdeflate in one call, any other as RGB rows
// through libpng.
#include "host/painting/png_writer.h"

#include <libdeflate.h>

#include <array>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>
#include <span>

#include "host/painting/libpng_library.h"
#include "platform/runtime/runtime_error.h"

namespace tessil::host {

namespace {

// The image's pixels as indices into a palette, when it has 256 colours or fewer. Charts
// are flat colours with anti-aliased edges and mostly are; a byte a pixel instead of three
// gives the compressor a third of the data, and the file is smaller too. The rows are
// kept as PNG filters them: each row its filter type, Up, then its indices less those of
// the row above, which flat colours and thin lines leave mostly zeros.
struct PaletteRows {
  std::vector<uint8_t> palette;  // RGB triples
  // Left uninitialised until each row is written: a picture found to have more colours
  // partway never touches the pages of the rows it did not reach.
  std::unique_ptr<uint8_t[]> filtered;
  std::size_t size = 0;
};

constexpr uint8_t kFilterUp = 2;

// `rowAt(y, scratch)` gives row y's pixels as 0xXXRRGGBB words, in `scratch` (`width`
// words) or elsewhere. False when the image has more than 256 colours.
template <typename RowAt>
bool indexColours(int32_t width, int32_t height, const RowAt& rowAt, PaletteRows& rows) {
  // Open addressing in four times as many slots as a palette holds; a slot's key is the
  // colour with bit 24 set, 0 while the slot is free.
  constexpr std::size_t kSlots = 1024;
  std::array<uint32_t, kSlots> keys{};
  std::array<uint8_t, kSlots> slotIndex{};
  const auto w = static_cast<std::size_t>(width);
  rows.palette.reserve(3 * 256);
  rows.size = (w + 1) * static_cast<std::size_t>(height);
  rows.filtered = std::make_unique_for_overwrite<uint8_t[]>(rows.size);
  std::vector<uint32_t> scratch(w);
  std::vector<uint8_t> above(w), current(w);
  uint8_t* out = rows.filtered.get();
  uint32_t lastKey = 0;
  uint8_t lastIndex = 0;
  for (int32_t y = 0; y < height; ++y) {
    const uint32_t* const row = rowAt(y, scratch.data());
    for (std::size_t x = 0; x < w; ++x) {
      const uint32_t key = (row[x] & 0xFFFFFFu) | 0x1000000u;
      if (key != lastKey) {
        std::size_t slot = (key * 0x9E3779B1u) >> 22;
        while (keys[slot] != 0 && keys[slot] != key) slot = (slot + 1) % kSlots;
        if (keys[slot] == 0) {
          if (rows.palette.size() == 3 * 256) return false;
          keys[slot] = key;
          slotIndex[slot] = static_cast<uint8_t>(rows.palette.size() / 3);
          rows.palette.insert(rows.palette.end(), {static_cast<uint8_t>(key >> 16), static_cast<uint8_t>(key >> 8),
                                                   static_cast<uint8_t>(key)});
        }
        lastKey = key;
        lastIndex = slotIndex[slot];
      }
      current[x] = lastIndex;
    }
    *out++ = kFilterUp;
    for (std::size_t x = 0; x < w; ++x) out[x] = static_cast<uint8_t>(current[x] - above[x]);
    out += w;
    above.swap(current);
  }
  return true;
}

void putBigEndian(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value >> 24);
  at[1] = static_cast<uint8_t>(value >> 16);
  at[2] = static_cast<uint8_t>(value >> 8);
  at[3] = static_cast<uint8_t>(value);
}

// Appends a chunk: its length, type, data and the CRC-32 of type and data.
void appendChunk(std::vector<uint8_t>& file, const char (&type)[5], std::span<const uint8_t> data) {
  const std::size_t start = file.size();
  file.resize(start + 12 + data.size());
  uint8_t* const at = file.data() + start;
  putBigEndian(at, static_cast<uint32_t>(data.size()));
  std::memcpy(at + 4, type, 4);
  if (!data.empty()) std::memcpy(at + 8, data.data(), data.size());
  putBigEndian(at + 8 + data.size(), libdeflate_crc32(0, at + 4, data.size() + 4));
}

struct FreeCompressor {
  void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};

// libdeflate compresses the whole of the rows at once, faster than zlib fed row by row
// and to about the same size; the indices are in hand already, a byte a pixel.
std::vector<uint8_t> palettePng(int32_t width, int32_t height, const PaletteRows& rows, int level) {
  const std::unique_ptr<libdeflate_compressor, FreeCompressor> compressor(libdeflate_alloc_compressor(level));
  if (!compressor) throw std::bad_alloc();
  // Room for the worst case, left uninitialised: only the pages the stream reaches are
  // ever touched.
  const std::size_t bound = libdeflate_zlib_compress_bound(compressor.get(), rows.size);
  const std::unique_ptr<uint8_t[]> stream(new uint8_t[bound]);
  const std::size_t length =
      libdeflate_zlib_compress(compressor.get(), rows.filtered.get(), rows.size, stream.get(), bound);

  std::vector<uint8_t> file{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  file.reserve(8 + 25 + 12 + rows.palette.size() + 12 + length + 12);
  std::array<uint8_t, 13> header{};
  putBigEndian(header.data(), static_cast<uint32_t>(width));
  putBigEndian(header.data() + 4, static_cast<uint32_t>(height));
  header[8] = 8;  // bits an index
  header[9] = 3;  // indices into a palette; compression, filters and interlacing the standard ones
  appendChunk(file, "IHDR", header);
  appendChunk(file, "PLTE", rows.palette);
  appendChunk(file, "IDAT", std::span(stream.get(), length));
  appendChunk(file, "IEND", {});
  return file;
}

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* bytes = static_cast<std::vector<uint8_t>*>(libpng().png_get_io_ptr(png));
  try {
    bytes->insert(bytes->end(), data, data + length);
  } catch (const std::bad_alloc&) {
    // No exception may cross libpng's C frames: fail through its own error path.
    libpng().png_error(png, "out of memory");
  }
}

void noFlush(png_structp) {}

// Warnings say nothing a caller could act on; they are not printed.
void ignoreWarning(png_structp, png_const_charp) {}

// libpng reports a failure by jumping back to the setjmp here; everything that must be
// released lives outside this function, in rgbPng.
template <typename FillRow>
bool encodeRgbRows(png_structp png, png_infop info, int32_t width, int32_t height, const FillRow& fill,
                   png_bytep row, PngSettings settings) {
  const LibpngLibrary& lib = libpng();
  // png_jmpbuf, spelled out: the macro calls libpng by its linked name.
  if (setjmp(*lib.png_set_longjmp_fn(png, std::longjmp, sizeof(std::jmp_buf)))) return false;
  lib.png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  lib.png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  lib.png_set_compression_level(png, settings.rgbLevel);
  lib.png_write_info(png, info);
  for (int32_t y = 0; y < height; ++y) {
    fill(y, row);
    lib.png_write_row(png, row);
  }
  lib.png_write_end(png, info);
  return true;
}

// An image of more than 256 colours as 8-bit RGB rows, filtered with Up and compressed by
// zlib row by row through libpng: no more than a row of it is held.
template <typename RowAt>
std::vector<uint8_t> rgbPng(int32_t width, int32_t height, const RowAt& rowAt, PngSettings settings) {
  std::vector<uint8_t> bytes;
  std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
  std::vector<uint32_t> scratch(static_cast<std::size_t>(width));
  bytes.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) / 8 + 1024);
  const auto fill = [&](int32_t y, png_bytep out) {
    const uint32_t* const pixels = rowAt(y, scratch.data());
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t pixel = pixels[x];
      out[3 * x] = static_cast<png_byte>(pixel >> 16);
      out[3 * x + 1] = static_cast<png_byte>(pixel >> 8);
      out[3 * x + 2] = static_cast<png_byte>(pixel);
    }
  };
  const LibpngLibrary& lib = libpng();
  png_structp png = lib.png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, ignoreWarning);
  if (png == nullptr) throw std::bad_alloc();
  png_infop info = lib.png_create_info_struct(png);
  if (info == nullptr) {
    lib.png_destroy_write_struct(&png, nullptr);
    throw std::bad_alloc();
  }
  lib.png_set_write_fn(png, &bytes, appendBytes, noFlush);
  const bool encoded = encodeRgbRows(png, info, width, height, fill, row.data(), settings);
  lib.png_destroy_write_struct(&png, &info);
  // Writing to memory can fail only for want of memory, ours or libpng's own.
  if (!encoded) throw std::bad_alloc();
  return bytes;
}

// `rowAt` as for indexColours.
template <typename RowAt>
std::vector<uint8_t> encodeImage(int32_t width, int32_t height, const RowAt& rowAt, PngSettings settings) {
  if (width <= 0 || height <= 0) platform::raiseError(platform::ErrorNumber::InvalidPropertyValue);
  // Within these, a palette image's compressed rows fit the 2^31 - 1 bytes of one chunk.
  if (width > platform::Bitmap::kMaxSide || height > platform::Bitmap::kMaxSide ||
      int64_t{width} * height > platform::Bitmap::kMaxPixels)
    platform::raiseError(platform::ErrorNumber::OutOfMemory);
  try {
    {
      PaletteRows rows;
      if (indexColours(width, height, rowAt, rows)) return palettePng(width, height, rows, settings.paletteLevel);
    }
    return rgbPng(width, height, rowAt, settings);
  } catch (const std::bad_alloc&) {
    platform::raiseError(platform::ErrorNumber::OutOfMemory);
  }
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
