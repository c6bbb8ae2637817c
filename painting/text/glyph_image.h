// A glyph's coverage as FreeType rendered it, as the pictures lay it over their pixels.
#pragma once

#include <cstdint>
#include <vector>

// FreeType's glyph slot, named here so that this header needs none of FreeType's own.
struct FT_GlyphSlotRec_;

namespace tessil::host {

/// A glyph's coverage at one pixel size.
struct GlyphImage {
  int32_t left = 0;  // from the pen position to the coverage's left edge
  int32_t top = 0;   // from the baseline up to the coverage's top edge
  int32_t width = 0;
  int32_t rows = 0;
  std::vector<uint8_t> coverage;  // rows from the top, `width` bytes each
};

/// The glyph just rendered into `slot`: grey levels as they are, a one-bit bitmap's pixels
/// as 0 or 255.
GlyphImage renderedGlyph(const FT_GlyphSlotRec_* slot);

}  // namespace tessil::host
