// Opening a system library by name at run time, and finding its functions.
#pragma once

#include <string_view>
#include <utility>

#include "platform/runtime/runtime_error.h"

namespace tessil::platform {

/// The library `file` (such as "libpq.so.5"), loaded now or found loaded, never unloaded;
/// `error` "`what` cannot be loaded: ..." when it cannot be.
void* openRuntimeLibrary(const char* file, std::string_view what, ErrorNumber error);

/// The function `name` of `library`; `error` as above when it lacks it.
void* findRuntimeFunction(void* library, const char* name, std::string_view what, ErrorNumber error);

/// A library's functions are listed once, as an X-macro of their names, and made into a
/// struct of pointers named as the functions, each of the function's own type:
///   struct Calls { LIST(TESSIL_RUNTIME_FUNCTION_POINTER) };
#define TESSIL_RUNTIME_FUNCTION_POINTER(name) decltype(&::name) name = nullptr;

/// Fills every pointer of such a struct from the library, inside the `fill` given to
/// loadRuntimeLibrary: [](Calls& calls, const auto& find) { LIST(TESSIL_RUNTIME_FUNCTION_FIND) }.
#define TESSIL_RUNTIME_FUNCTION_FIND(name) calls.name = reinterpret_cast<decltype(calls.name)>(find(#name));

/// The library `file` loaded and its functions found: `fill(calls, find)` sets each pointer
/// of a `Calls` from `find(name)`. Errors as openRuntimeLibrary and findRuntimeFunction.
template <typename Calls, typename Fill>
Calls loadRuntimeLibrary(const char* file, std::string_view what, ErrorNumber error, Fill&& fill) {
  void* const library = openRuntimeLibrary(file, what, error);
  Calls calls;
  std::forward<Fill>(fill)(calls, [&](const char* name) { return findRuntimeFunction(library, name, what, error); });
  return calls;
}

}  // namespace tessil::platform
