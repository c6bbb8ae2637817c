// The painting module's one exported function: the painter it offers.
#include "host/painting/control_painter.h"
#include "host/hosting/painting_module.h"

namespace {

std::unique_ptr<tessil::host::ControlPictures> createPainter() {
  return std::make_unique<tessil::host::ControlPainter>();
}

constexpr tessil::host::PaintingEntry kEntry{tessil::host::kPaintingEntryVersion, createPainter};

}  // namespace

extern "C" __attribute__((visibility("default"))) const void* tessil_painting_entry() {
  return &kEntry;
}
