// The library's own usage counts.
#include "platform/component/module_usage.h"

namespace tessil::platform {

ModuleUsage& moduleUsage() noexcept {
  // One set per library by construction: the runtime is linked statically into each.
  static ModuleUsage usage;
  return usage;
}

}  // namespace tessil::platform
