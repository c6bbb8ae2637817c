// Loading SQLite by name at run time.
#include "platform/recordsets/sqlite_library.h"

#include <string_view>

#include "platform/runtime/runtime_library.h"

namespace tessil::platform {

namespace {

// The library's name with its ABI version, 0 for all of SQLite 3.
constexpr const char* kLibraryName = "libsqlite3.so.0";
constexpr std::string_view kWhat = "the SQLite library";
// Failing to load it is the failure of a recordset source.
constexpr ErrorNumber kError = ErrorNumber::RecordsetSourceError;

SqliteLibrary load() {
  void* library = openRuntimeLibrary(kLibraryName, kWhat, kError);
  SqliteLibrary calls;
#define TESSIL_SQLITE_FIND(name) \
  calls.name = reinterpret_cast<decltype(calls.name)>(findRuntimeFunction(library, #name, kWhat, kError));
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
