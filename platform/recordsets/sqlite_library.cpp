// Loading SQLite by name at run time.
#include "platform/recordsets/sqlite_library.h"

#include <dlfcn.h>

#include <string>

#include "platform/runtime/runtime_error.h"

namespace tessil::platform {

namespace {

// The library's name with its ABI version, 0 for all of SQLite 3.
constexpr const char* kLibraryName = "libsqlite3.so.0";

[[noreturn]] void raiseLoadError(const std::string& what) {
  const char* detail = ::dlerror();
  raiseError(ErrorNumber::RecordsetSourceError,
             "the SQLite library cannot be loaded: " + (detail != nullptr ? std::string(detail) : what));
}

SqliteLibrary load() {
  void* library = ::dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) raiseLoadError(kLibraryName);
  SqliteLibrary calls;
#define TESSIL_SQLITE_FIND(name)                                                 \
  calls.name = reinterpret_cast<decltype(calls.name)>(::dlsym(library, #name)); \
  if (calls.name == nullptr) raiseLoadError(#name);
  TESSIL_SQLITE_FUNCTIONS(TESSIL_SQLITE_FIND)
#undef TESSIL_SQLITE_FIND
  return calls;
}

}  // namespace

const SqliteLibrary& sqlite() {
  // A failed load throws out of the initialisation, so the next call tries again.
  static const SqliteLibrary calls = load();
  return calls;
}

}  // namespace tessil::platform
