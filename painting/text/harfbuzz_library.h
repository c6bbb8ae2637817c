// HarfBuzz, loaded the first time a text needs shaping.
#pragma once

#include <hb.h>

#include <vector>

#include "painting/text/file_stamp.h"
#include "platform/runtime/runtime_library.h"

namespace tessil::host {

// Every HarfBuzz function the painter calls.
/* clang-format off */
#define TESSIL_HARFBUZZ_FUNCTIONS(X)                                                                          \
  X(hb_blob_create_from_file_or_fail) X(hb_blob_destroy) X(hb_face_create) X(hb_face_destroy)             \
  X(hb_face_get_glyph_count) X(hb_face_get_upem) X(hb_font_create) X(hb_font_destroy)                      \
  X(hb_font_get_nominal_glyph) X(hb_buffer_create) X(hb_buffer_destroy) X(hb_buffer_reset) X(hb_buffer_add_utf32)             \
  X(hb_buffer_set_direction) X(hb_buffer_set_script) X(hb_buffer_guess_segment_properties) X(hb_shape)    \
  X(hb_buffer_get_glyph_infos) X(hb_buffer_get_glyph_positions) X(hb_buffer_get_length)                    \
  X(hb_buffer_allocation_successful) X(hb_feature_from_string) X(hb_unicode_funcs_get_default)            \
  X(hb_unicode_general_category) X(hb_unicode_script) X(hb_script_get_horizontal_direction)     \
  X(hb_style_get_value)
/* clang-format on */

/// HarfBuzz's functions by their own names. Loading it brings GLib and FreeType with it,
/// about a millisecond, while most pictures show only Latin text whose glyphs follow one
/// another by their advances (ChartFonts's simple path); so it is loaded only when a text
/// needs more, and never unloaded.
struct HarfbuzzLibrary {
  TESSIL_RUNTIME_FUNCTIONS(TESSIL_HARFBUZZ_FUNCTIONS)
};

/// libharfbuzz.so.0, loaded on the first call; error 429 when it cannot be loaded or lacks
/// one of the functions (a later call tries again).
const HarfbuzzLibrary& harfbuzz();

/// What says which HarfBuzz a run would load, without loading it: the file the loader took
/// it from and the loader's own cache, stamped just after harfbuzz() loaded it (which must
/// have been called).
const std::vector<StampedFile>& harfbuzzFiles();

}  // namespace tessil::host
