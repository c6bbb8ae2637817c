// Loading SQLite by name at run time.
#include "platform/recordsets/sqlite_library.h"

#include <string_view>

namespace tessil::platform {

namespace {

// The library's name with its ABI version, 0 for all of SQLite 3.
constexpr const char* kLibraryName = "libsqlite3.so.0";
constexpr std::string_view kWhat = "the SQLite library";
// Failing to load it is the failure of a recordset source.
constexpr ErrorNumber kError = ErrorNumber::RecordsetSourceError;

}  // namespace

const SqliteLibrary& sqlite() {
  // A failed load throws out of the initialisation, so the next call tries again.
  static const auto loaded =
      loadRuntimeLibrary<SqliteLibrary>(kLibraryName, kWhat, kError, [](auto& calls, const auto& find) {
        TESSIL_SQLITE_FUNCTIONS(TESSIL_RUNTIME_FUNCTION_FIND)
      });
  return loaded;
}

}  // namespace tessil::platform
