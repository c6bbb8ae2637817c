// Loading FreeType by name at run time, and where it came from.
#include "painting/text/freetype_library.h"

#include "painting/text/stamped_library.h"

namespace tessil::host {

namespace {

const StampedLibrary<FreetypeLibrary>& loaded() {
  // Named with its ABI version, 6 for all of FreeType 2. A failed load throws out of the
  // initialisation, so the next call tries again.
  static const auto library = loadStampedLibrary("libfreetype.so.6", "FreeType", &FreetypeLibrary::FT_Init_FreeType);
  return library;
}

}  // namespace

const FreetypeLibrary& freetype() { return loaded().calls; }

const std::vector<StampedFile>& freetypeFiles() { return loaded().files; }

}  // namespace tessil::host
