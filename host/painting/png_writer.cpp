// PNG encoding with libpng into memory, then one atomic file replacement.
#include "host/painting/png_writer.h"

#include <png.h>

#include <csetjmp>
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

void noFlush(png_structp) {}

// Warnings say nothing a caller could act on; they are not printed.
void ignoreWarning(png_structp, png_const_charp) {}

// libpng reports a failure by jumping back to the setjmp in `encodeRows`; everything that
// must be released lives outside that function, in `encodePng`.
bool encodeRows(png_structp png, png_infop info, const platform::Bitmap& image, PngCompression compression) {
  if (setjmp(png_jmpbuf(png))) return false;
  if (compression == PngCompression::Fast) {
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_compression_level(png, 1);
  }
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()), static_cast<png_uint_32>(image.height()), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // The image keeps its pixels as packed RGB bytes, row after row: the rows go out as they are.
  static_assert(sizeof(platform::Rgb) == 3);
  const auto* pixels = reinterpret_cast<const png_byte*>(image.pixels().data());
  const auto rowBytes = static_cast<std::size_t>(image.width()) * 3;
  for (int32_t y = 0; y < image.height(); ++y) png_write_row(png, pixels + static_cast<std::size_t>(y) * rowBytes);
  png_write_end(png, info);
  return true;
}

}  // namespace

std::vector<uint8_t> encodePng(const platform::Bitmap& image, PngCompression compression) {
  if (image.width() == 0 || image.height() == 0) platform::raiseError(platform::ErrorNumber::InvalidPropertyValue);
  std::vector<uint8_t> bytes;
  try {
    bytes.reserve(static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height()) / 8 + 1024);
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
  const bool encoded = encodeRows(png, info, image, compression);
  png_destroy_write_struct(&png, &info);
  // Writing to memory can fail only for want of memory, ours or libpng's own.
  if (!encoded) platform::raiseError(platform::ErrorNumber::OutOfMemory);
  return bytes;
}

void writePng(const platform::Bitmap& image, const std::string& path, const platform::FileCalls& calls) {
  const auto bytes = encodePng(image);
  platform::replaceFile(path, bytes, calls);
}

}  // namespace tessil::host
