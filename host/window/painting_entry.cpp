// The painting module's one exported function: the painter and the window it offers.
#include "host/painting/control_painter.h"
#include "host/hosting/painting_module.h"
#include "host/window/window_host.h"

namespace {

std::unique_ptr<tessil::host::ControlPictures> createPainter() {
  return std::make_unique<tessil::host::ControlPainter>();
}

std::unique_ptr<tessil::host::ControlView> openWindow(const tessil::host::WindowOptions& options) {
  return std::make_unique<tessil::host::WindowHost>(options);
}

constexpr tessil::host::PaintingEntry kEntry{tessil::host::kPaintingEntryVersion, createPainter, openWindow};

}  // namespace

extern "C" __attribute__((visibility("default"))) const tessil::host::PaintingEntry* tessil_painting_entry() {
  return &kEntry;
}
