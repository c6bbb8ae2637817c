// Loading HarfBuzz by name at run time, and where it came from.
#include "painting/text/harfbuzz_library.h"

#include <dlfcn.h>

#include <string>
#include <string_view>

namespace tessil::host {

namespace {

// The library's name with its ABI version, 0 for every HarfBuzz release.
constexpr const char* kLibraryName = "libharfbuzz.so.0";
constexpr std::string_view kWhat = "HarfBuzz";
// Without it the painter cannot be made, as without a library it is linked with.
constexpr platform::ErrorNumber kError = platform::ErrorNumber::CannotCreateObject;
// Where the dynamic loader finds libraries by name besides its search path.
constexpr const char* kLoaderCache = "/etc/ld.so.cache";

struct Loaded {
  HarfbuzzLibrary calls;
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
    Loaded made{platform::loadRuntimeLibrary<HarfbuzzLibrary>(kLibraryName, kWhat, kError), {}};
    made.files.push_back(stampedNow(fileHolding(reinterpret_cast<void*>(made.calls.hb_shape))));
    made.files.push_back(stampedNow(kLoaderCache));
    return made;
  }();
  return library;
}

}  // namespace

const HarfbuzzLibrary& harfbuzz() { return loaded().calls; }

const std::vector<StampedFile>& harfbuzzFiles() { return loaded().files; }

}  // namespace tessil::host
