// Loading libpq by name at run time.
#include "platform/recordsets/libpq_library.h"

#include <string_view>

namespace tessil::platform {

namespace {

// The library's name with its ABI version, which has been 5 since long ago.
constexpr const char* kLibraryName = "libpq.so.5";
constexpr std::string_view kWhat = "the PostgreSQL client library";
// Failing to load it is the failure of a recordset source.
constexpr ErrorNumber kError = ErrorNumber::RecordsetSourceError;

}  // namespace

const LibPq& libpq() { return loadedRuntimeLibrary<LibPq>(kLibraryName, kWhat, kError); }

}  // namespace tessil::platform
