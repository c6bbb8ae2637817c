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

}  // namespace tessil::platform
