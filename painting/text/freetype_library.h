// FreeType, loaded the first time a text needs something the glyph cache does not hold.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <vector>

#include "painting/text/file_stamp.h"
#include "platform/runtime/runtime_library.h"

namespace tessil::host {

// Every FreeType function the painter calls.
/* clang-format off */
#define TESSIL_FREETYPE_FUNCTIONS(X)                                                                  \
  X(FT_Init_FreeType) X(FT_Done_FreeType) X(FT_New_Face) X(FT_Done_Face) X(FT_Get_Char_Index)       \
  X(FT_Get_Kerning) X(FT_Load_Glyph) X(FT_Render_Glyph) X(FT_Set_Char_Size)
/* clang-format on */

/// FreeType's functions by their own names. Loading FreeType and what it brings (libpng,
/// zlib, brotli) costs a picture about half a millisecond, and most pictures show only
/// glyphs the glyph cache keeps, so it is loaded only when a text needs more, and never
/// unloaded.
struct FreetypeLibrary {
  TESSIL_RUNTIME_FUNCTIONS(TESSIL_FREETYPE_FUNCTIONS)
};

/// libfreetype.so.6, loaded on the first call; error 429 when it cannot be loaded or lacks
/// one of the functions (a later call tries again).
const FreetypeLibrary& freetype();

/// What says which FreeType a run would load, without loading it: the file the loader took
/// it from and the loader's own cache of where libraries are, stamped just after it was
/// loaded by freetype() (which must have been called).
const std::vector<StampedFile>& freetypeFiles();

}  // namespace tessil::host
