// The window module's one exported function: the window it offers.
#include "host/hosting/window_module.h"
#include "host/window/window_host.h"

namespace {

std::unique_ptr<tessil::host::ControlView> openWindow(const tessil::host::WindowOptions& options) {
  return std::make_unique<tessil::host::WindowHost>(options);
}

constexpr tessil::host::WindowEntry kEntry{tessil::platform::kBuildVersion, openWindow};

}  // namespace

extern "C" __attribute__((visibility("default"))) const void* tessil_window_entry() { return &kEntry; }
