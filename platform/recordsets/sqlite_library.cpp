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

const SqliteLibrary& sqlite() { return loadedRuntimeLibrary<SqliteLibrary>(kLibraryName, kWhat, kError); }

}  // namespace tessil::platform
