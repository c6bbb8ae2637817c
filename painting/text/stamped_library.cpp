// The file a loaded function came from.
#include "painting/text/stamped_library.h"

#include <dlfcn.h>

namespace tessil::host {

std::string fileHolding(void* function) {
  Dl_info info{};
  if (::dladdr(function, &info) == 0 || info.dli_fname == nullptr) return {};
  return info.dli_fname;
}

}  // namespace tessil::host
