// Loading libpq by name at run time.
#include "platform/recordsets/libpq_library.h"

#include <string_view>

#include "platform/runtime/runtime_library.h"

namespace tessil::platform {

namespace {

// The library's name with its ABI version, which has been 5 since long ago.
constexpr const char* kLibraryName = "libpq.so.5";
constexpr std::string_view kWhat = "the PostgreSQL client library";
// Failing to load it is the failure of a recordset source.
constexpr ErrorNumber kError = ErrorNumber::RecordsetSourceError;

LibPq load() {
  void* library = openRuntimeLibrary(kLibraryName, kWhat, kError);
  LibPq calls;
#define TESSIL_LIBPQ_FIND(name) \
  calls.name = reinterpret_cast<decltype(calls.name)>(findRuntimeFunction(library, #name, kWhat, kError));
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
