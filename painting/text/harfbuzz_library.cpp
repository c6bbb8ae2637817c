// Loading HarfBuzz by name at run time.
#include "painting/text/harfbuzz_library.h"

#include <string_view>

namespace tessil::host {

namespace {

// The library's name with its ABI version, 0 for every HarfBuzz release.
constexpr const char* kLibraryName = "libharfbuzz.so.0";
constexpr std::string_view kWhat = "HarfBuzz";
// Without it the painter cannot be made, as without a library it is linked with.
constexpr platform::ErrorNumber kError = platform::ErrorNumber::CannotCreateObject;

}  // namespace

const HarfbuzzLibrary& harfbuzz() { return platform::loadedRuntimeLibrary<HarfbuzzLibrary>(kLibraryName, kWhat, kError); }

}  // namespace tessil::host
