// libpng, loaded the first time a picture needs it.
#pragma once

#include <png.h>

#include "platform/runtime/runtime_library.h"

namespace tessil::host {

// Every libpng function the PNG writer calls.
/* clang-format off */
#define TESSIL_LIBPNG_FUNCTIONS(X)                                                                    \
  X(png_create_info_struct) X(png_create_write_struct_2) X(png_destroy_write_struct) X(png_error)   \
  X(png_get_io_ptr) X(png_get_mem_ptr) X(png_set_IHDR) X(png_set_compression_level) X(png_set_filter) \
  X(png_set_longjmp_fn) X(png_set_write_fn) X(png_write_end) X(png_write_info) X(png_write_row)
/* clang-format on */

/// libpng's functions by their own names. Charts are written as palette images, compressed
/// by libdeflate; only a picture of more than 256 colours takes libpng's RGB rows. Loading
/// it and the zlib it brings costs a picture a fifth of a millisecond, so it is loaded
/// only then, and never unloaded.
struct LibpngLibrary {
  TESSIL_RUNTIME_FUNCTIONS(TESSIL_LIBPNG_FUNCTIONS)
};

/// libpng16.so.16, loaded on the first call; error 429 when it cannot be loaded or lacks
/// one of the functions (a later call tries again).
const LibpngLibrary& libpng();

}  // namespace tessil::host
