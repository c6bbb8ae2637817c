// Loading libpq by name at run time.
#include "platform/recordsets/libpq_library.h"

#include <dlfcn.h>

#include <string>

#include "platform/runtime/runtime_error.h"

namespace tessil::platform {

namespace {

// The library's name with its ABI version, which has been 5 since long ago.
constexpr const char* kLibraryName = "libpq.so.5";

[[noreturn]] void raiseLoadError(const std::string& what) {
  const char* detail = ::dlerror();
  raiseError(ErrorNumber::RecordsetSourceError,
             "the PostgreSQL client library cannot be loaded: " + (detail != nullptr ? std::string(detail) : what));
}

LibPq load() {
  void* library = ::dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) raiseLoadError(kLibraryName);
  LibPq calls;
#define TESSIL_LIBPQ_FIND(name)                                                  \
  calls.name = reinterpret_cast<decltype(calls.name)>(::dlsym(library, #name)); \
  if (calls.name == nullptr) raiseLoadError(#name);
  TESSIL_LIBPQ_FUNCTIONS(TESSIL_LIBPQ_FIND)
#undef TESSIL_LIBPQ_FIND
  return calls;
}

}  // namespace

const LibPq& libpq() {
  // A failed load throws out of the initialisation, so the next call tries again.
  static const LibPq calls = load();
  return calls;
}

}  // namespace tessil::platform
