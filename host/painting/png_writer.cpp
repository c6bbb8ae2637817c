// PNG encoding with libpng into memory, then one atomic file replacement.
#include "host/painting/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <functional>
#include <new>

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

using RowFiller = std::function<void(int32_t y, png_bytep row)>;

// libpng reports a failure by jumping back to the setjmp in `encodeRows`; everything that
// must be released lives outside that function, in `encodeImage`.
bool encodeRows(png_structp png, png_infop info, int32_t width, int32_t height, const RowFiller& fill, png_bytep row,
                PngSettings settings) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, settings.filter);
  png_set_compression_level(png, settings.level);
  png_write_info(png, info);
  for (int32_t y = 0; y < height; ++y) {
    fill(y, row);
    png_write_row(png, row);
  }
  png_write_end(png, info);
  return true;
}

std::vector<uint8_t> encodeImage(int32_t width, int32_t height, const RowFiller& fill,
                                 PngSettings settings = kChartPngSettings) {
  if (width <= 0 || height <= 0) platform::raiseError(platform::ErrorNumber::InvalidPropertyValue);
  std::vector<uint8_t> bytes;
  std::vector<png_byte> row;
  try {
    row.resize(static_cast<std::size_t>(width) * 3);
    bytes.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) / 8 + 1024);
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
  const bool encoded = encodeRows(png, info, width, height, fill, row.data(), settings);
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

std::vector<uint8_t> encodePng(const uint32_t* pixels, int32_t width, int32_t height, int32_t stride,
                               PngSettings settings) {
  return encodeImage(
      width, height,
      [&](int32_t y, png_bytep row) {
    const uint32_t* source = pixels + static_cast<std::ptrdiff_t>(y) * (stride / 4);
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t pixel = source[x];
      row[3 * x] = static_cast<png_byte>(pixel >> 16);
      row[3 * x + 1] = static_cast<png_byte>(pixel >> 8);
      row[3 * x + 2] = static_cast<png_byte>(pixel);
    }
      },
      settings);
}

void writePng(const platform::Bitmap& image, const std::string& path, const platform::FileCalls& calls) {
  const auto bytes = encodePng(image);
  platform::replaceFile(path, bytes, calls);
}

}  // namespace tessil::host
