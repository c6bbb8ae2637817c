// A system library loaded by name at run time, with the files that say which one a run would
// load: what a cache of its answers is kept valid by.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "painting/text/file_stamp.h"
#include "platform/runtime/runtime_library.h"

namespace tessil::host {

/// The library's functions, and the file the loader took it from and the loader's own cache,
/// stamped just after it was loaded.
template <typename Calls>
struct StampedLibrary {
  Calls calls;
  std::vector<StampedFile> files;
};

/// The file that holds `function`, as the loader opened it; empty when it cannot tell.
std::string fileHolding(void* function);

/// Where the dynamic loader finds libraries by name besides its search path.
inline constexpr const char* kLoaderCache = "/etc/ld.so.cache";

/// Loads `name` (error 429, as for a library the painter is linked with, when it cannot be
/// loaded or lacks a function) and stamps the file that holds its function `probe`.
template <typename Calls, typename Function>
StampedLibrary<Calls> loadStampedLibrary(const char* name, std::string_view what, Function Calls::*probe) {
  StampedLibrary<Calls> made{platform::loadRuntimeLibrary<Calls>(name, what, platform::ErrorNumber::CannotCreateObject),
                             {}};
  made.files.push_back(stampedNow(fileHolding(reinterpret_cast<void*>(made.calls.*probe))));
  made.files.push_back(stampedNow(kLoaderCache));
  return made;
}

}  // namespace tessil::host
