// Loading libpq by name at run time.
#include "platform/recordsets/libpq_library.h"

#include <string_view>

#include "platform/recordsets/runtime_library.h"

namespace tessil::platform {

namespace {

// The library's name with its ABI version, which has been 5 since long ago.
constexpr const char* kLibraryName = "libpq.so.5";
constexpr std::string_view kWhat = "the PostgreSQL client library";

LibPq load() {
  void* library = openRuntimeLibrary(kLibraryName, kWhat);
  LibPq calls;
#define TESSIL_LIBPQ_FIND(name) \
  calls.name = reinterpret_cast<decltype(calls.name)>(findRuntimeFunction(library, #name, kWhat));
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
