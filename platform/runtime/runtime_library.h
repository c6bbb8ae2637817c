// Opening a system library by name at run time, and finding its functions.
#pragma once

#include <string_view>

#include "platform/runtime/runtime_error.h"

namespace tessil::platform {

/// The library `file` (such as "libpq.so.5"), loaded now or found loaded, never unloaded;
/// `error` "`what` cannot be loaded: ..." when it cannot be.
void* openRuntimeLibrary(const char* file, std::string_view what, ErrorNumber error);

/// The function `name` of `library`; `error` as above when it lacks it.
void* findRuntimeFunction(void* library, const char* name, std::string_view what, ErrorNumber error);

/// A library's functions are listed once, as an X-macro of their names, and made into a
/// struct of pointers named as the functions, each of the function's own type, that knows
/// how to find them all:
///   struct Calls { TESSIL_RUNTIME_FUNCTIONS(LIST) };
#define TESSIL_RUNTIME_FUNCTIONS(LIST)  \
  LIST(TESSIL_RUNTIME_FUNCTION_POINTER) \
  template <typename Find>              \
  void findAll(const Find& find) {      \
    LIST(TESSIL_RUNTIME_FUNCTION_FIND)  \
  }
#define TESSIL_RUNTIME_FUNCTION_POINTER(name) decltype(&::name) name = nullptr;
#define TESSIL_RUNTIME_FUNCTION_FIND(name) name = reinterpret_cast<decltype(name)>(find(#name));

/// The library `file` loaded and every function of a `Calls` found in it. Errors as
/// openRuntimeLibrary and findRuntimeFunction.
template <typename Calls>
Calls loadRuntimeLibrary(const char* file, std::string_view what, ErrorNumber error) {
  void* const library = openRuntimeLibrary(file, what, error);
  Calls calls;
  calls.findAll([&](const char* name) { return findRuntimeFunction(library, name, what, error); });
  return calls;
}

/// The same, loaded on the first call and kept for the process's life. A failed load
/// throws out of the first call's initialisation, so a later call tries again.
template <typename Calls>
const Calls& loadedRuntimeLibrary(const char* file, std::string_view what, ErrorNumber error) {
  static const Calls loaded = loadRuntimeLibrary<Calls>(file, what, error);
  return loaded;
}

}  // namespace tessil::platform
