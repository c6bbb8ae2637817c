// Pixel conversion to the server's true-colour format and XPutImage by region.
#include "host/window/x11_image.h"

#include <bit>
#include <cstdlib>
#include <cstring>

#include "platform/runtime/runtime_error.h"

namespace tessil::host {

namespace {

// Keeps a picture in client memory in the server's own pixel layout, so that exposed regions can
// be sent without converting them again. The constructor derives a shift and a width for each
// colour channel from the visual's masks and chooses the fastest way of writing that the layout
// allows. Copying converts bitmap pixels into the image, and putting sends a clipped region to a
// drawable. Nothing appears on a window until it is put there.
void channelLayout(unsigned long mask, int& shift, int& bits) {
  shift = mask == 0 ? 0 : std::countr_zero(mask);
  bits = std::popcount(mask);
}

// Scales an 8-bit channel to the mask's width by keeping its high bits, then moves it into
// position. With 5 bits at shift 11, 200 becomes 200 >> 3 = 25, then 25 << 11 = 51200.
unsigned long place(uint8_t value, int shift, int bits) {
  const unsigned long scaled =
      bits >= 8 ? static_cast<unsigned long>(value) << (bits - 8) : static_cast<unsigned long>(value) >> (8 - bits);
  return scaled << shift;
}

}  // namespace

X11Image::X11Image(const X11Display& display, int32_t width, int32_t height)
    : display_(display.get()), width_(width), height_(height) {
  // The bitmap's limits bound what the host ever allocates for a window.
  if (width <= 0 || height <= 0 || width > platform::Bitmap::kMaxSide || height > platform::Bitmap::kMaxSide ||
      int64_t{width} * height > platform::Bitmap::kMaxPixels)
    platform::raiseError(platform::ErrorNumber::OutOfMemory);
  const Visual* visual = display.visual();
  channelLayout(visual->red_mask, redShift_, redBits_);
  channelLayout(visual->green_mask, greenShift_, greenBits_);
  channelLayout(visual->blue_mask, blueShift_, blueBits_);

  // Created without data because the line length is only known afterwards: Xlib works out
  // bytes_per_line from the 32-bit padding, and the buffer is sized from it.
  image_ = XCreateImage(display_, display.visual(), static_cast<unsigned>(display.depth()), ZPixmap, 0, nullptr,
                        static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
  if (image_ == nullptr) platform::raiseError(platform::ErrorNumber::OutOfMemory);
  // XDestroyImage releases the data with free, so it has to come from the malloc family. Zeroed
  // memory also gives defined pixels before the first copy.
  image_->data = static_cast<char*>(
      std::calloc(static_cast<std::size_t>(image_->bytes_per_line), static_cast<std::size_t>(height)));
  if (image_->data == nullptr) {
    XDestroyImage(image_);
    platform::raiseError(platform::ErrorNumber::OutOfMemory);
  }
  const int hostOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  // Whole 32-bit words can be stored directly only if the image's byte order is the host's;
  // otherwise XPutPixel arranges the bytes.
  direct32_ = image_->bits_per_pixel == 32 && image_->byte_order == hostOrder;
  packed8_ = direct32_ && redBits_ == 8 && greenBits_ == 8 && blueBits_ == 8;
}

X11Image::~X11Image() { XDestroyImage(image_); }

unsigned long X11Image::serverPixel(platform::Rgb color) const noexcept {
  return place(color.red, redShift_, redBits_) | place(color.green, greenShift_, greenBits_) |
         place(color.blue, blueShift_, blueBits_);
}

void X11Image::copy(const platform::Bitmap& source, const PixelRect& from, int32_t toX, int32_t toY) {
  // Clipping to the source moves the target by the same amount. With from.left = -3 and toX = 0,
  // the source starts at 0 and the target at 3.
  const PixelRect inSource = from.intersection({0, 0, source.width(), source.height()});
  const PixelRect area =
      PixelRect{toX + inSource.left - from.left, toY + inSource.top - from.top, inSource.width, inSource.height}
          .intersection({0, 0, width_, height_});
  // Added to a target coordinate, these give the source coordinate, whichever sides were clipped.
  const int32_t dx = from.left - toX, dy = from.top - toY;
  const platform::Rgb* pixels = source.pixels().data();
  for (int32_t y = area.top; y < area.bottom(); ++y) {
    if (packed8_) {
      auto* row = reinterpret_cast<uint32_t*>(image_->data + static_cast<std::ptrdiff_t>(y) * image_->bytes_per_line);
      const platform::Rgb* in = pixels + static_cast<std::ptrdiff_t>(y + dy) * source.width() + dx;
      for (int32_t x = area.left; x < area.right(); ++x)
        row[x] = uint32_t{in[x].red} << redShift_ | uint32_t{in[x].green} << greenShift_ |
                 uint32_t{in[x].blue} << blueShift_;
    } else if (direct32_) {
      auto* row = reinterpret_cast<uint32_t*>(image_->data + static_cast<std::ptrdiff_t>(y) * image_->bytes_per_line);
      for (int32_t x = area.left; x < area.right(); ++x)
        row[x] = static_cast<uint32_t>(serverPixel(source.pixel(x + dx, y + dy)));
    } else {
      for (int32_t x = area.left; x < area.right(); ++x)
        XPutPixel(image_, x, y, serverPixel(source.pixel(x + dx, y + dy)));
    }
  }
}

void X11Image::put(Drawable drawable, GC gc, const PixelRect& area) const {
  const PixelRect inside = area.intersection({0, 0, width_, height_});
  if (inside.empty()) return;
  XPutImage(display_, drawable, gc, image_, inside.left, inside.top, inside.left, inside.top,
            static_cast<unsigned>(inside.width), static_cast<unsigned>(inside.height));
}

}  // namespace tessil::host
