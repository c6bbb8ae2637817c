// The window module: the X11 window and the painter it paints with, loaded only when a
// window is asked for.
#pragma once

#include <memory>

#include "host/hosting/control_view.h"
#include "platform/runtime/run_time_module.h"
#include "host/hosting/window_options.h"

namespace tessil::host {

/// What the module offers, as it hands itself to the host that loads it.
struct WindowEntry {
  /// kBuildVersion of the module's build; a host refuses another.
  int version;
  std::unique_ptr<ControlView> (*openWindow)(const WindowOptions& options);
};

inline constexpr RunTimeModule kWindowModule{"window module", "libtessil_window.so", "tessil_window_entry"};

/// A window from the window module, loaded on the first call and kept for the process's
/// life: only a window needs X11. Error 429 when the module cannot be had
/// (loadRunTimeModule); otherwise errors as WindowHost's.
std::unique_ptr<ControlView> openWindow(const WindowOptions& options);

}  // namespace tessil::host
