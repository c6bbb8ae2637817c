// Loading FreeType by name at run time, and where it came from.
#include "painting/text/freetype_library.h"

#include <dlfcn.h>

#include <string_view>

namespace tessil::host {

namespace {

// The library's name with its ABI version, 6 for all of FreeType 2.
constexpr const char* kLibraryName = "libfreetype.so.6";
constexpr std::string_view kWhat = "FreeType";
// Without it the painter cannot be made, as without a library it is linked with.
constexpr platform::ErrorNumber kError = platform::ErrorNumber::CannotCreateObject;
// Where the dynamic loader finds libraries by name besides its search path.
constexpr const char* kLoaderCache = "/etc/ld.so.cache";

struct Loaded {
  FreetypeLibrary calls;
  std::vector<StampedFile> files;
};

// The file that holds `function`, as the loader opened it; empty when it cannot tell.
std::string fileHolding(void* function) {
  Dl_info info{};
  if (::dladdr(function, &info) == 0 || info.dli_fname == nullptr) return {};
  return info.dli_fname;
}

const Loaded& loaded() {
  // A failed load throws out of the initialisation, so the next call tries again.
  static const Loaded library = [] {
    Loaded made{platform::loadRuntimeLibrary<FreetypeLibrary>(kLibraryName, kWhat, kError), {}};
    made.files.push_back(stampedNow(fileHolding(reinterpret_cast<void*>(made.calls.FT_Init_FreeType))));
    made.files.push_back(stampedNow(kLoaderCache));
    return made;
  }();
  return library;
}

}  // namespace

const FreetypeLibrary& freetype() { return loaded().calls; }

const std::vector<StampedFile>& freetypeFiles() { return loaded().files; }

}  // namespace tessil::host
