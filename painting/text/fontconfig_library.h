// fontconfig, loaded the first time a font has to be matched.
#pragma once

#include <fontconfig/fontconfig.h>

#include "platform/runtime/runtime_library.h"

namespace tessil::host {

// Every fontconfig function the painter calls.
/* clang-format off */
#define TESSIL_FONTCONFIG_FUNCTIONS(X)                                                                       \
  X(FcConfigDestroy) X(FcConfigGetConfigDirs) X(FcConfigGetConfigFiles) X(FcConfigGetFontDirs)            \
  X(FcConfigSubstitute) X(FcDefaultSubstitute) X(FcFontMatch) X(FcFontSetDestroy) X(FcFontSort)            \
  X(FcInitLoadConfigAndFonts) X(FcPatternGetBool)                                                         \
  X(FcPatternAddBool) X(FcPatternAddInteger) X(FcPatternAddString) X(FcPatternCreate) X(FcPatternDestroy) \
  X(FcPatternGetInteger) X(FcPatternGetString) X(FcStrListDone) X(FcStrListNext) X(FcWeightFromOpenTypeDouble)
/* clang-format on */

/// fontconfig's functions by their own names. The painter keeps the fonts it matched in the
/// user's cache folder, so most pictures never ask fontconfig anything; loading and
/// relocating it (and the XML parser it brings) costs a picture a fifth of a millisecond,
/// so it is loaded only once a font has to be matched, and never unloaded.
struct FontconfigLibrary {
  TESSIL_RUNTIME_FUNCTIONS(TESSIL_FONTCONFIG_FUNCTIONS)
};

/// libfontconfig.so.1, loaded on the first call; error 429 when it cannot be loaded or
/// lacks one of the functions (a later call tries again).
const FontconfigLibrary& fontconfig();

}  // namespace tessil::host
