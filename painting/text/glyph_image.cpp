// Copying a rendered glyph out of FreeType's slot.
#include "painting/text/glyph_image.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace tessil::host {

// Turns FreeType's bitmap, whose rows may be padded or hold eight pixels to a byte, into one byte
// per pixel with no padding, in memory the image owns.
GlyphImage renderedGlyph(const FT_GlyphSlotRec_* slot) {
  const FT_Bitmap& bitmap = slot->bitmap;
  GlyphImage image;
  image.left = slot->bitmap_left;
  image.top = slot->bitmap_top;
  image.width = static_cast<int32_t>(bitmap.width);
  image.rows = static_cast<int32_t>(bitmap.rows);
  image.coverage.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.rows));
  for (int32_t y = 0; y < image.rows; ++y) {
    // Steps by pitch, not width, to pass over padding. A one-bit row has its leftmost pixel in the
    // top bit: x = 10 reads bit 5 of byte 1.
    const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
    uint8_t* out = image.coverage.data() + static_cast<std::ptrdiff_t>(y) * image.width;
    for (int32_t x = 0; x < image.width; ++x)
      out[x] = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0) : row[x];
  }
  return image;
}

}  // namespace tessil::host
