// Loading fontconfig by name at run time.
#include "host/painting/text/fontconfig_library.h"

#include <string_view>

#include "platform/runtime/runtime_library.h"

namespace tessil::host {

namespace {

// The library's name with its ABI version, 1 for all of fontconfig 2.
constexpr const char* kLibraryName = "libfontconfig.so.1";
constexpr std::string_view kWhat = "fontconfig";
// Without it the painter cannot be made, as without a library it is linked with.
constexpr platform::ErrorNumber kError = platform::ErrorNumber::CannotCreateObject;

FontconfigLibrary load() {
  void* library = platform::openRuntimeLibrary(kLibraryName, kWhat, kError);
  FontconfigLibrary calls;
#define TESSIL_FONTCONFIG_FIND(name) \
  calls.name = reinterpret_cast<decltype(calls.name)>(platform::findRuntimeFunction(library, #name, kWhat, kError));
  TESSIL_FONTCONFIG_FUNCTIONS(TESSIL_FONTCONFIG_FIND)
#undef TESSIL_FONTCONFIG_FIND
  return calls;
}

}  // namespace

const FontconfigLibrary& fontconfig() {
  // A failed load throws out of the initialisation, so the next call tries again.
  static const FontconfigLibrary calls = load();
  return calls;
}

}  // namespace tessil::host
