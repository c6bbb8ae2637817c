// PNG encoding into memory, then one atomic file replacement: an image of 256 colours or
// fewer as palette indices compressed by libdeflate in one call, any other as RGB rows
// through libpng. A picture handed over for good is encoded over its own pixels.
#include "painting/png_writer.h"

#include <libdeflate.h>

#include <array>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <span>

#include "painting/libpng_library.h"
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
  // Where the rows are written: room of their own, left uninitialised until each row is
  // written (a picture found to have more colours partway never touches the pages of the
  // rows it did not reach), or the picture's own pixels.
  std::unique_ptr<uint8_t[]> own;
  uint8_t* filtered = nullptr;
  std::size_t size = 0;
  int32_t indexed = 0;  // the rows written, all of them unless the image has more colours
};

constexpr uint8_t kFilterUp = 2;

// `rowAt(y, scratch)` gives row y's pixels as 0xXXRRGGBB words, in `scratch` (`width`
// words) or elsewhere, called for y in order. The rows go to `over` when given, else to room
// of their own; row y's go to (width + 1) * y, so over the image's own pixels they never
// reach a row not yet read. False when the image has more than 256 colours.
template <typename RowAt>
bool indexColours(int32_t width, int32_t height, const RowAt& rowAt, PaletteRows& rows, uint8_t* over = nullptr) {
  // Open addressing in four times as many slots as a palette holds; a slot's key is the
  // colour with bit 24 set, 0 while the slot is free.
  constexpr std::size_t kSlots = 1024;
  std::array<uint32_t, kSlots> keys{};
  std::array<uint8_t, kSlots> slotIndex{};
  const auto w = static_cast<std::size_t>(width);
  rows.palette.reserve(3 * 256);
  rows.size = (w + 1) * static_cast<std::size_t>(height);
  if (over == nullptr) rows.own = std::make_unique_for_overwrite<uint8_t[]>(rows.size);
  rows.filtered = over != nullptr ? over : rows.own.get();
  std::vector<uint32_t> scratch(w);
  // The indices of the row above and of this one. Raw pointers held in registers: a store
  // through a byte pointer could otherwise change, for all the compiler knows, a vector's
  // own pointers, which it would then load again for every pixel.
  std::vector<uint8_t> indexRows(2 * w);
  uint8_t* above = indexRows.data();
  uint8_t* current = above + w;
  uint8_t* out = rows.filtered;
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
          if (rows.palette.size() == 3 * 256) {
            rows.indexed = y;
            return false;
          }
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
    // The whole row is read: its filtered bytes may now take its place.
    *out++ = kFilterUp;
    for (std::size_t x = 0; x < w; ++x) out[x] = static_cast<uint8_t>(current[x] - above[x]);
    out += w;
    std::swap(above, current);
  }
  rows.indexed = height;
  return true;
}

// Row pixels as libpng takes them, three bytes each.
void wordsToRgb(const uint32_t* pixels, std::size_t width, uint8_t* out) {
  for (std::size_t x = 0; x < width; ++x) {
    const uint32_t pixel = pixels[x];
    out[3 * x] = static_cast<uint8_t>(pixel >> 16);
    out[3 * x + 1] = static_cast<uint8_t>(pixel >> 8);
    out[3 * x + 2] = static_cast<uint8_t>(pixel);
  }
}

// The first `rows.indexed` rows of an image as RGB bytes again, from their filtered
// indices, in order: what the RGB encoding reads of rows whose pixels the indices took.
class IndexedRowReader {
 public:
  IndexedRowReader(int32_t width, const PaletteRows& rows)
      : width_(static_cast<std::size_t>(width)), rows_(rows), indices_(width_) {}
  // Row y, the one after the row read last, into `out`.
  void fill(int32_t y, uint8_t* out) {
    // Pointers in registers, as in indexColours; the sums first, in vectors.
    const std::size_t w = width_;
    const uint8_t* const filtered = rows_.filtered + (w + 1) * static_cast<std::size_t>(y) + 1;
    uint8_t* const indices = indices_.data();
    for (std::size_t x = 0; x < w; ++x) indices[x] = static_cast<uint8_t>(indices[x] + filtered[x]);
    const uint8_t* const palette = rows_.palette.data();
    for (std::size_t x = 0; x < w; ++x) std::memcpy(out + 3 * x, palette + 3 * indices[x], 3);
  }

 private:
  std::size_t width_;
  const PaletteRows& rows_;
  std::vector<uint8_t> indices_;  // the row read last's
};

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

// Memory already written that the encoding may use up: a part of the picture's pixels that
// nothing reads any more. Taken from the front, 64-byte aligned.
struct SpareRoom {
  uint8_t* start = nullptr;
  uint8_t* end = nullptr;
  uint8_t* next = start;

  uint8_t* take(std::size_t bytes) {
    if (next == nullptr) return nullptr;
    auto* const at = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(next) + 63) & ~uintptr_t{63});
    if (at > end || static_cast<std::size_t>(end - at) < bytes) return nullptr;
    next = at + bytes;
    return at;
  }
  bool holds(const void* p) const {
    const auto at = reinterpret_cast<uintptr_t>(p);
    return at >= reinterpret_cast<uintptr_t>(start) && at < reinterpret_cast<uintptr_t>(end);
  }
};

// libdeflate's compressor state (about 200 KB at level 1, most of it touched by every
// compression) taken from the picture's spare room while this thread encodes one, so its
// pages are ones the process has written already. libdeflate 1.14 lets a program choose
// only one allocator for every libdeflate user in the process: ours hands out the spare room
// to the compressor allocated on this thread while it is set and leaves everything else to
// malloc and free.
thread_local SpareRoom* compressorRoom = nullptr;

void* allocateForDeflate(std::size_t bytes) {
  if (compressorRoom != nullptr)
    if (uint8_t* const at = compressorRoom->take(bytes)) return at;
  return std::malloc(bytes);
}
void freeForDeflate(void* p) {
  if (compressorRoom != nullptr && compressorRoom->holds(p)) return;
  std::free(p);
}

struct FreeCompressor {
  void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};
using Compressor = std::unique_ptr<libdeflate_compressor, FreeCompressor>;

// A compressor whose state lies in `room` when it fits there. Holds the room for libdeflate
// until it is freed.
class RoomedCompressor {
 public:
  RoomedCompressor(int level, SpareRoom& room) {
    static std::once_flag installed;
    std::call_once(installed, [] { libdeflate_set_memory_allocator(allocateForDeflate, freeForDeflate); });
    compressorRoom = &room;
    compressor_.reset(libdeflate_alloc_compressor(level));
    if (!compressor_) {
      release();
      throw std::bad_alloc();
    }
  }
  RoomedCompressor(const RoomedCompressor&) = delete;
  RoomedCompressor& operator=(const RoomedCompressor&) = delete;
  ~RoomedCompressor() {
    compressor_.reset();
    release();
  }
  libdeflate_compressor* get() const { return compressor_.get(); }

 private:
  static void release() { compressorRoom = nullptr; }
  Compressor compressor_;
};

// libdeflate compresses the whole of the rows at once, faster than zlib fed row by row
// and to about the same size; the indices are in hand already, a byte a pixel. The
// compressor's state and the stream go to `room` where they fit.
std::vector<uint8_t> palettePng(int32_t width, int32_t height, const PaletteRows& rows, int level,
                                SpareRoom room = {}) {
  const RoomedCompressor compressor(level, room);
  // Room for the worst case, left uninitialised: only the pages the stream reaches are
  // ever touched.
  const std::size_t bound = libdeflate_zlib_compress_bound(compressor.get(), rows.size);
  std::unique_ptr<uint8_t[]> ownStream;
  uint8_t* stream = room.take(bound);
  if (stream == nullptr) stream = (ownStream = std::make_unique_for_overwrite<uint8_t[]>(bound)).get();
  const std::size_t length = libdeflate_zlib_compress(compressor.get(), rows.filtered, rows.size, stream, bound);

  std::vector<uint8_t> file{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  file.reserve(8 + 25 + 12 + rows.palette.size() + 12 + length + 12);
  std::array<uint8_t, 13> header{};
  putBigEndian(header.data(), static_cast<uint32_t>(width));
  putBigEndian(header.data() + 4, static_cast<uint32_t>(height));
  header[8] = 8;  // bits an index
  header[9] = 3;  // indices into a palette; compression, filters and interlacing the standard ones
  appendChunk(file, "IHDR", header);
  appendChunk(file, "PLTE", rows.palette);
  appendChunk(file, "IDAT", std::span(stream, length));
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

png_voidp allocateForPng(png_structp png, png_alloc_size_t bytes) {
  if (uint8_t* const at = static_cast<SpareRoom*>(libpng().png_get_mem_ptr(png))->take(bytes)) return at;
  return std::malloc(bytes);
}
void freeForPng(png_structp png, png_voidp p) {
  if (!static_cast<SpareRoom*>(libpng().png_get_mem_ptr(png))->holds(p)) std::free(p);
}

// Warnings say nothing a caller could act on; they are not printed.
void ignoreWarning(png_structp, png_const_charp) {}

// libpng reports a failure by jumping back to the setjmp here; everything that must be
// released lives outside this function, in rgbPng.
template <typename FillRow>
bool encodeRgbRows(png_structp png, png_infop info, int32_t width, int32_t height, const FillRow& fill, png_bytep row,
                   PngSettings settings) {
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
// zlib row by row through libpng: no more than a row of it is held. `fill(y, out)` writes
// row y's RGB bytes, for y in order. libpng's memory and zlib's state (about 270 KB) come
// from `room` as far as they fit there.
template <typename FillRow>
std::vector<uint8_t> rgbPng(int32_t width, int32_t height, const FillRow& fill, PngSettings settings,
                            SpareRoom room = {}) {
  std::vector<uint8_t> bytes;
  std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
  bytes.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) / 8 + 1024);
  const LibpngLibrary& lib = libpng();
  png_structp png = lib.png_create_write_struct_2(PNG_LIBPNG_VER_STRING, nullptr, nullptr, ignoreWarning, &room,
                                                  allocateForPng, freeForPng);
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

void checkImageSize(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) platform::raiseError(platform::ErrorNumber::InvalidPropertyValue);
  // Within these, a palette image's compressed rows fit the 2^31 - 1 bytes of one chunk.
  if (width > platform::Bitmap::kMaxSide || height > platform::Bitmap::kMaxSide ||
      int64_t{width} * height > platform::Bitmap::kMaxPixels)
    platform::raiseError(platform::ErrorNumber::OutOfMemory);
}

// Runs an encoding, turning a want of memory into the runtime's error 7.
template <typename Encode>
std::vector<uint8_t> guarded(const Encode& encode) {
  try {
    return encode();
  } catch (const std::bad_alloc&) {
    platform::raiseError(platform::ErrorNumber::OutOfMemory);
  }
}

// `rowAt` as for indexColours.
template <typename RowAt>
std::vector<uint8_t> encodeImage(int32_t width, int32_t height, const RowAt& rowAt, PngSettings settings) {
  checkImageSize(width, height);
  return guarded([&] {
    {
      PaletteRows rows;
      if (indexColours(width, height, rowAt, rows)) return palettePng(width, height, rows, settings.paletteLevel);
    }
    std::vector<uint32_t> scratch(static_cast<std::size_t>(width));
    return rgbPng(
        width, height, [&](int32_t y, uint8_t* out) { wordsToRgb(rowAt(y, scratch.data()), scratch.size(), out); },
        settings);
  });
}

// Row y of 0xXXRRGGBB words `stride` bytes apart, as indexColours' `rowAt` gives it.
auto wordRows(const uint32_t* pixels, int32_t stride) {
  return [pixels, stride](int32_t y, uint32_t*) { return pixels + static_cast<std::ptrdiff_t>(y) * (stride / 4); };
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
  return encodeImage(width, height, wordRows(pixels, stride), settings);
}

std::vector<uint8_t> encodePngInPlace(uint32_t* pixels, int32_t width, int32_t height, int32_t stride,
                                      PngSettings settings) {
  checkImageSize(width, height);
  return guarded([&] {
    const auto rowAt = wordRows(pixels, stride);
    auto* const bytes = reinterpret_cast<uint8_t*>(pixels);
    PaletteRows rows;
    if (indexColours(width, height, rowAt, rows, bytes)) {
      const std::size_t pictureBytes =
          static_cast<std::size_t>(stride) * static_cast<std::size_t>(height - 1) + std::size_t{4} * width;
      return palettePng(width, height, rows, settings.paletteLevel, SpareRoom{bytes + rows.size, bytes + pictureBytes});
    }
    // More than 256 colours: the rows already indexed are read back from their indices,
    // the rest from the pixels, which the indices never reached. Between the two lies
    // memory of the picture's that nothing reads any more.
    IndexedRowReader indexed(width, rows);
    const auto indexedRows = static_cast<std::size_t>(rows.indexed);
    return rgbPng(
        width, height,
        [&](int32_t y, uint8_t* out) {
          if (y < rows.indexed)
            indexed.fill(y, out);
          else
            wordsToRgb(rowAt(y, nullptr), static_cast<std::size_t>(width), out);
        },
        settings,
        SpareRoom{bytes + (static_cast<std::size_t>(width) + 1) * indexedRows,
                  bytes + static_cast<std::size_t>(stride) * indexedRows});
  });
}

void writePng(const platform::Bitmap& image, const std::string& path, const platform::FileCalls& calls) {
  const auto bytes = encodePng(image);
  platform::replaceFile(path, bytes, calls);
}

}  // namespace tessil::host
