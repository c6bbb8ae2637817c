// dlopen and dlsym with the runtime's errors.
#include "platform/runtime/runtime_library.h"

#include <dlfcn.h>

#include <string>

namespace tessil::platform {

namespace {

// Wraps dlopen and dlsym so that a null result from either is thrown as the error the caller
// chose, with the loader's own message as the detail.
[[noreturn]] void raiseLoadError(std::string_view what, const char* missing, ErrorNumber error) {
  // Reading dlerror also clears it, so it is called once and kept; when it holds nothing, the file
  // or function name is shown.
  const char* detail = ::dlerror();
  raiseError(error, std::string(what) + " cannot be loaded: " + (detail != nullptr ? detail : missing));
}

}  // namespace

void* openRuntimeLibrary(const char* file, std::string_view what, ErrorNumber error) {
  void* library = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) raiseLoadError(what, file, error);
  return library;
}

void* findRuntimeFunction(void* library, const char* name, std::string_view what, ErrorNumber error) {
  void* function = ::dlsym(library, name);
  if (function == nullptr) raiseLoadError(what, name, error);
  return function;
}

}  // namespace tessil::platform
