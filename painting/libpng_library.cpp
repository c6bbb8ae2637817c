// Loading libpng by name at run time.
#include "painting/libpng_library.h"

#include <string_view>

namespace tessil::host {

namespace {

// The library's name with its ABI version: the headers the writer is built with are
// libpng 1.6's, and png_create_write_struct refuses a library of another version.
constexpr const char* kLibraryName = "libpng16.so.16";
constexpr std::string_view kWhat = "libpng";
// As for the other libraries the painter loads when it needs them.
constexpr platform::ErrorNumber kError = platform::ErrorNumber::CannotCreateObject;

}  // namespace

const LibpngLibrary& libpng() { return platform::loadedRuntimeLibrary<LibpngLibrary>(kLibraryName, kWhat, kError); }

}  // namespace tessil::host
