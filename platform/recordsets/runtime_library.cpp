// dlopen and dlsym with the runtime's errors.
#include "platform/recordsets/runtime_library.h"

#include <dlfcn.h>

#include <string>

#include "platform/runtime/runtime_error.h"

namespace tessil::platform {

namespace {

[[noreturn]] void raiseLoadError(std::string_view what, const char* missing) {
  // Read once into a local, since dlerror clears its message as it returns it; when there is none,
  // the file or function name stands in.
  const char* detail = ::dlerror();
  raiseError(ErrorNumber::RecordsetSourceError,
             std::string(what) + " cannot be loaded: " + (detail != nullptr ? detail : missing));
}

}  // namespace

void* openRuntimeLibrary(const char* file, std::string_view what) {
  // RTLD_NOW resolves the library's undefined functions here, so a missing one fails as a load
  // error, not at a later call.
  void* library = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) raiseLoadError(what, file);
  return library;
}

void* findRuntimeFunction(void* library, const char* name, std::string_view what) {
  void* function = ::dlsym(library, name);
  if (function == nullptr) raiseLoadError(what, name);
  return function;
}

}  // namespace tessil::platform
