// The window, from the window module.
#include "host/hosting/window_module.h"

namespace tessil::host {

std::unique_ptr<ControlView> openWindow(const WindowOptions& options) {
  static const WindowEntry& module = loadModuleEntry<WindowEntry>(kWindowModule);
  return module.openWindow(options);
}

}  // namespace tessil::host
