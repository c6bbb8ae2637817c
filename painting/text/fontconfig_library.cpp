// Loading fontconfig by name at run time.
#include "painting/text/fontconfig_library.h"

#include <string_view>

namespace tessil::host {

namespace {

// The library's name with its ABI version, 1 for all of fontconfig 2.
constexpr const char* kLibraryName = "libfontconfig.so.1";
constexpr std::string_view kWhat = "fontconfig";
// Without it the painter cannot be made, as without a library it is linked with.
constexpr platform::ErrorNumber kError = platform::ErrorNumber::CannotCreateObject;

}  // namespace

const FontconfigLibrary& fontconfig() {
  return platform::loadedRuntimeLibrary<FontconfigLibrary>(kLibraryName, kWhat, kError);
}

}  // namespace tessil::host
