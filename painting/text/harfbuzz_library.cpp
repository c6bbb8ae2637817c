// Loading HarfBuzz by name at run time, and where it came from.
#include "painting/text/harfbuzz_library.h"

#include "painting/text/stamped_library.h"

namespace tessil::host {

namespace {

const StampedLibrary<HarfbuzzLibrary>& loaded() {
  // Named with its ABI version, 0 for every HarfBuzz release. A failed load throws out of
  // the initialisation, so the next call tries again.
  static const auto library = loadStampedLibrary("libharfbuzz.so.0", "HarfBuzz", &HarfbuzzLibrary::hb_shape);
  return library;
}

}  // namespace

const HarfbuzzLibrary& harfbuzz() { return loaded().calls; }

const std::vector<StampedFile>& harfbuzzFiles() { return loaded().files; }

}  // namespace tessil::host
