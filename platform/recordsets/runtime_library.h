// Opening a recordset source's client library by name at run time, and finding its functions.
#pragma once

#include <string_view>

namespace tessil::platform {

/// The library `file` (such as "libpq.so.5"), loaded now or found loaded, never unloaded;
/// error 3146 "`what` cannot be loaded: ..." when it cannot be.
void* openRuntimeLibrary(const char* file, std::string_view what);

/// The function `name` of `library`; error 3146 as above when it lacks it.
void* findRuntimeFunction(void* library, const char* name, std::string_view what);

}  // namespace tessil::platform
